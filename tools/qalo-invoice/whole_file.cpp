/*
 * Writes a file by way of a temporary one and a rename, reporting the first error met.
 */
#include "qalo-invoice/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "qalo-invoice/files.h"

namespace qalo::invoice_tool {
namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes, so the loop goes on with the rest.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string replace_whole_file(const std::string& path, std::string_view content) {
  // The temporary sits beside `path` because rename cannot cross file systems.
  std::string name_text = path + ".XXXXXX";
  std::vector<char> name(name_text.begin(), name_text.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return file_error(path, errno);
  std::string temporary(name.data());
  int error = 0;
  errno = 0;
  // mkstemp creates the file as 0600, hence the fchmod. The fsync must precede the rename, or a
  // crash could leave the new name on incomplete data.
  if (::fchmod(fd, 0644) != 0 || !write_all(fd, content) || ::fsync(fd) != 0) {
    error = errno != 0 ? errno : EIO;  // a write of 0 bytes sets no errno
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return file_error(path, error);
  }
  // The new content is already in place here; an error now concerns only the directory.
  std::string directory = directory_of(path);
  int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir < 0) return file_error(directory, errno);
  error = ::fsync(dir) != 0 ? errno : 0;
  ::close(dir);
  return error != 0 ? file_error(directory, error) : "";
}

}  // namespace qalo::invoice_tool
