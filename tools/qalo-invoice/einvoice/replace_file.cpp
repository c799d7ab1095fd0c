/*
 * Replaces a file so that a reader sees either the old content or the new one, never a part. The
 * content goes to a temporary file in the same directory, is synced, and is renamed over the
 * target; then the directory is synced so that the rename lasts too.
 */
#include "einvoice/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qalo::invoice_tool::einvoice {
namespace {

std::string failure(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A signal interrupted the call before any byte was written, so the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, and callers report errno.
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string sync_directory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failure(dir, errno);
  bool ok = ::fsync(fd) == 0;
  // Saved before close(), which may overwrite errno.
  int error_number = errno;
  ::close(fd);
  return ok ? "" : failure(dir, error_number);
}

std::string temporary_pattern(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // For "out/a.xml" the temporary file also lies in "out/", as rename() cannot cross file systems.
  return directory + std::string(temporary_prefix) + name + ".XXXXXX";
}

std::string replace_file(const std::string& path, std::string_view content) {
  std::string pattern = temporary_pattern(path);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return failure(path, errno);
  // mkstemp() creates the file as 0600.
  bool ok = ::fchmod(fd, 0644) == 0 && write_all(fd, content) && ::fsync(fd) == 0;
  int error_number = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  if (ok && ::rename(name.data(), path.c_str()) != 0) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    ::unlink(name.data());
    return failure(path, error_number);
  }
  // An error from here names the directory, and the new content is already in place.
  return sync_directory(directory_of(path));
}

}  // namespace qalo::invoice_tool::einvoice
