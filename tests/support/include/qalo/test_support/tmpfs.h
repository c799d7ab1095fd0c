#pragma once
#include <sys/types.h>

#include <string>

namespace qalo::test_support {

// A tmpfs of `size` (mount's own notation, e.g. "256k") mounted over the
// existing directory `path` while the object lives; unmounted (lazily when
// still busy) when it goes. Mounting needs root: when it was not done,
// mounted() is false and why_not() says why, for the test to skip.
class tmpfs_mount {
 public:
  tmpfs_mount(const std::string& path, const std::string& size);
  ~tmpfs_mount();
  tmpfs_mount(const tmpfs_mount&) = delete;
  tmpfs_mount& operator=(const tmpfs_mount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string why_not_;
};

// Writes the file `filler` until its file system has no byte left, then
// cuts `leave` bytes back off it. Returns "" or why it could not.
std::string fill_file_system(const std::string& filler, off_t leave = 0);

}  // namespace qalo::test_support
