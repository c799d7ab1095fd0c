#include "qalo-invoice/cli/standard_streams.h"

#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

std::string guard_standard_streams() {
  bool closed[3] = {false, false, false};
  // In order: each takes the lowest free descriptor, its own.
  for (int fd = 0; fd < 3; ++fd) closed[fd] = reopen_if_closed(fd);
  if (closed[1]) return "standard output";
  if (closed[2]) return "standard error";
  return "";
}

}  // namespace qalo::invoice_tool
