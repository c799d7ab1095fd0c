#include "invoice/replace_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qalo::bz::detail {
namespace {

bool write_all(int fd, const std::string& content) {
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t put = ::write(fd, p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += put;
    left -= static_cast<std::size_t>(put);
  }
  return true;
}

// Some file systems cannot flush a directory and say so with EINVAL; the
// rename is then as durable as they make it.
bool sync_dir(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

}  // namespace

bool replace_file(const std::string& dir, const std::string& name, const std::string& content) {
  const std::string target = dir + "/" + name;
  std::string tmp_name = target + ".XXXXXX";

  const int fd = ::mkstemp(tmp_name.data());
  if (fd < 0) return false;

  // mkstemp makes the file private; the counter is not secret, and readers
  // that could read the old file must be able to read the new one.
  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;

  bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, content) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp_name.c_str(), target.c_str()) != 0) {
    ::unlink(tmp_name.c_str());
    return false;
  }
  return sync_dir(dir);
}

}  // namespace qalo::bz::detail
