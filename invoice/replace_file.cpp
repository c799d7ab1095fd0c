#include "invoice/replace_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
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

// Gives the unnamed file `fd` the name `target`: by its descriptor where the
// kernel allows that, which spares the lookup through /proc, else through
// /proc/self/fd. Returns 0, else -1.
int link_unnamed(int fd, const std::string& target) {
  if (!link_through_proc.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return -1;
    // Refused for want of privilege (ENOENT) or not known: not tried again.
    if (errno == ENOENT || errno == EPERM || errno == EINVAL) {
      link_through_proc.store(true, std::memory_order_relaxed);
    }
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : -1;
}

// Writes `content` into an unnamed file of `dir` and links it as `target`,
// which must not exist: the name appears only with the whole file behind it,
// at the cost of one directory entry instead of a temporary one and a rename.
// Returns 0 on success, else -1 when this way is not open here (no unnamed
// files on this file system, no /proc, `target` exists after all) and the
// caller should go the temporary-name way, else the errno of a failure that
// the other way would meet as well.
int link_new(const std::string& dir, const std::string& target, const std::string& content, new_mode mode,
             flush how) {
  const int fd = open_unnamed(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return errno == ENOENT ? ENOENT : -1;
  int err = mode == new_mode::rw_r__r__ && ::fchmod(fd, 0644) != 0 ? errno : 0;
  if (err == 0) err = write_all(fd, content);
  if (err == 0 && how == flush::to_disk && ::fsync(fd) != 0) err = errno;
  if (err == 0) err = link_unnamed(fd, target);
  // An unnamed file that got no name vanishes with its descriptor.
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

}  // namespace

std::atomic<bool> link_through_proc{false};

int (*open_unnamed)(const char* dir, int flags, mode_t mode) = [](const char* dir, int flags, mode_t mode) {
  return ::open(dir, flags, mode);
};

int create_temp(const std::string& target, new_mode mode, std::string& tmp, int& fd) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 pick{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> letter(0, sizeof letters - 2);
  const mode_t bits = mode == new_mode::from_umask ? 0666 : 0600;
  // As many tries as mkstemp makes; a clash is already rare after one.
  for (int attempt = 0; attempt < 62 * 62 * 62; ++attempt) {
    std::string name = target + ".";
    for (int i = 0; i < 6; ++i) name += letters[letter(pick)];
    const int made = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, bits);
    if (made >= 0) {
      // The umask may take more than rw-r--r-- would; the fixed mode is set
      // whatever it is.
      if (mode == new_mode::rw_r__r__ && ::fchmod(made, 0644) != 0) {
        const int err = errno;
        ::close(made);
        discard(name);
        return err;
      }
      tmp = name;
      fd = made;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int replace_file(const std::string& dir, const std::string& name, const std::string& content, new_mode mode,
                 flush how) {
  const std::string target = dir + "/" + name;
  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists) {
    const int err = link_new(dir, target, content, mode, how);
    if (err == 0) return how == flush::to_disk ? sync_dir(dir) : 0;
    if (err > 0) return err;
    // The name may have been taken meanwhile; its bits are kept then.
    exists = ::stat(target.c_str(), &old) == 0;
  }

  std::string tmp_name;
  int fd = -1;
  if (const int err = create_temp(target, mode, tmp_name, fd)) return err;

  // Readers that could read the old file must be able to read the new one.
  int err = exists && ::fchmod(fd, old.st_mode & 07777) != 0 ? errno : 0;
  if (err == 0) err = write_all(fd, content);
  if (err == 0 && how == flush::to_disk && ::fsync(fd) != 0) err = errno;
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
  return how == flush::to_disk ? sync_dir(dir) : 0;
}

int commit_file(const std::string& dir, const std::string& tmp, const std::string& target, flush how) {
  int err = 0;
  if (how == flush::to_disk) {
    const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      err = errno;
    } else {
      if (::fsync(fd) != 0) err = errno;
      ::close(fd);
    }
  }
  if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    discard(tmp);
    return err;
  }
  return how == flush::to_disk ? sync_dir(dir) : 0;
}

}  // namespace qalo::bz::detail
