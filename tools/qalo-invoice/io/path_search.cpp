/*
 * Finds a program by trying its name in each PATH entry in order, stopping at the first executable
 * file.
 */
#include "qalo-invoice/io/path_search.h"

#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  // The <= lets a trailing empty entry count: for "/a:" start reaches 3, the size, and "." is
  // tried.
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string_view::npos) end = dirs.size();
    std::string dir(dirs.substr(start, end - start));
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (is_executable_file(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

}  // namespace qalo::invoice_tool
