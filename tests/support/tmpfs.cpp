/*
 * Mounts a size-limited tmpfs for as long as an object lives, and fills a file system until it
 * refuses another byte, so that code can be run against a full disk. When mounting is not
 * possible, why_not_ holds the reason and the destructor unmounts nothing.
 */
#include "qalo/test_support/tmpfs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qalo::test_support {

tmpfs_mount::tmpfs_mount(const std::string& path, const std::string& size) : path_(path) {
  if (::geteuid() != 0) {
    why_not_ = "mounting a tmpfs needs root (running as uid " + std::to_string(::geteuid()) + ")";
    return;
  }
  const std::string options = "size=" + size + ",mode=0755";
  if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_not_ = std::string("mount(2) of a tmpfs is not allowed here: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

tmpfs_mount::~tmpfs_mount() {
  // If files are still open the plain unmount fails; MNT_DETACH then takes the mount out of the
  // tree at once.
  if (mounted_ && ::umount2(path_.c_str(), 0) != 0) ::umount2(path_.c_str(), MNT_DETACH);
}

std::string fill_file_system(const std::string& filler, off_t leave) {
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return filler + ": " + std::strerror(errno);
  // Ever smaller writes, so that not even a partial block is left.
  const std::vector<char> block(64 * 1024, 'x');
  for (std::size_t size = block.size(); size > 0; size /= 2) {
    while (::write(fd, block.data(), size) > 0) {
    }
  }
  std::string failure;
  if (errno != ENOSPC) failure = filler + ": " + std::strerror(errno);
  const off_t end = ::lseek(fd, 0, SEEK_END);
  // Room is made by cutting the filler's end: with end 65536 and leave 8192 it shrinks to 57344,
  // and to 0 when leave is the larger.
  if (failure.empty() && leave > 0 && ::ftruncate(fd, end > leave ? end - leave : 0) != 0) {
    failure = filler + ": " + std::strerror(errno);
  }
  ::close(fd);
  return failure;
}

}  // namespace qalo::test_support
