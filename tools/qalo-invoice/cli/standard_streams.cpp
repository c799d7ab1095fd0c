#include "qalo-invoice/cli/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qalo::invoice_tool {

std::string guard_standard_streams() {
  bool closed[3] = {false, false, false};
  for (int fd = 0; fd < 3; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    closed[fd] = true;
    // open() takes the lowest free descriptor, this one, the lower ones
    // being open by now; should it land elsewhere, it is moved here.
    int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  if (closed[1]) return "standard output";
  if (closed[2]) return "standard error";
  return "";
}

}  // namespace qalo::invoice_tool
