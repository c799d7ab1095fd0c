#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qalo::invoice_tool::testing {

// A test that runs the EN 16931 validation artifacts' `validate` script.
// The artifacts are found through QALO_EN16931_DIR, else the build's
// default; the test is skipped when they are absent.
class en16931_run : public ::testing::Test {
 public:
  // What a warning of the rules does: printed, or a failure of the test.
  enum class warnings { print, fail };

 protected:
  void SetUp() override;

  // Runs validate once on `cii_files` and once on `ubl_files`; fails on a
  // non-zero status, on any file not counted valid, or if the script wrote
  // anything into its own directory; the warnings it gives are printed or
  // fail the test as `on_warning` says.
  void expect_all_valid(const std::vector<std::string>& cii_files, const std::vector<std::string>& ubl_files,
                        warnings on_warning = warnings::print);

 private:
  std::string dir_;
  std::string script_;
};

}  // namespace qalo::invoice_tool::testing
