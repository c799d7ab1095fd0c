#pragma once
#include <string>

#include "qalo/test_support/temp_dir.h"

namespace qalo::bench {

// A fresh invoice home in a temporary directory, holding the counter "0"
// and a copy of the template at `template_path`; init() points the library
// at it. The directory is removed again at destruction.
class invoice_home {
 public:
  explicit invoice_home(const std::string& template_path);
  invoice_home(const invoice_home&) = delete;
  invoice_home& operator=(const invoice_home&) = delete;

  // Empty when the home could not be set up.
  const std::string& error() const { return error_; }
  // The invoice home: the library's homedir.
  const std::string& dir() const { return dir_; }

 private:
  test_support::temp_dir root_;
  std::string dir_;
  std::string error_;
};

}  // namespace qalo::bench
