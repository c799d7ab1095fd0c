/*
 * Makes a uniquely named directory under the system's temporary directory and removes it with its
 * contents when the object goes; a failure leaves path_ empty and a text in error_.
 */
#include "qalo/test_support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace qalo::test_support {

temp_dir::temp_dir(const std::string& prefix) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    error_ = "no temporary directory: " + ec.message();
    return;
  }
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the six X in pattern itself.
  if (::mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot create " + pattern + ": " + std::strerror(errno);
    return;
  }
  path_ = pattern;
}

temp_dir::~temp_dir() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace qalo::test_support
