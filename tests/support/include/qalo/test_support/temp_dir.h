#pragma once
#include <string>

namespace qalo::test_support {

// A fresh, empty directory under the system's temporary directory, named
// from `prefix`; it is removed with everything in it when the object goes.
// When it cannot be made, path() is empty and error() says why.
class temp_dir {
 public:
  explicit temp_dir(const std::string& prefix = "qalo-test");
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  const std::string& path() const { return path_; }
  bool ok() const { return !path_.empty(); }
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  std::string error_;
};

}  // namespace qalo::test_support
