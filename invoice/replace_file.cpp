#include "invoice/replace_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qalo::bz::detail {
namespace {

int write_all(int fd, const std::string& content) {
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t put = ::write(fd, p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += put;
    left -= static_cast<std::size_t>(put);
  }
  return 0;
}

// Some file systems cannot flush a directory and say so with EINVAL; the
// rename is then as durable as they make it.
int sync_dir(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return err;
}

// Removes `path` without disturbing the error being reported.
void discard(const std::string& path) {
  const int saved = errno;
  ::unlink(path.c_str());
  errno = saved;
}

}  // namespace

int replace_file(const std::string& dir, const std::string& name, const std::string& content) {
  const std::string target = dir + "/" + name;
  std::string tmp_name = target + ".XXXXXX";

  const int fd = ::mkstemp(tmp_name.data());
  if (fd < 0) return errno;

  // mkstemp makes the file private; the counter is not secret, and readers
  // that could read the old file must be able to read the new one.
  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;

  int err = ::fchmod(fd, mode) == 0 ? 0 : errno;
  if (err == 0) err = write_all(fd, content);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    discard(tmp_name);
    return err;
  }
  if (::rename(tmp_name.c_str(), target.c_str()) != 0) {
    err = errno;
    discard(tmp_name);
    return err;
  }
  return sync_dir(dir);
}

int commit_file(const std::string& dir, const std::string& tmp, const std::string& target) {
  int err = 0;
  const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
  } else {
    if (::fsync(fd) != 0) err = errno;
    ::close(fd);
  }
  if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    discard(tmp);
    return err;
  }
  return sync_dir(dir);
}

}  // namespace qalo::bz::detail
