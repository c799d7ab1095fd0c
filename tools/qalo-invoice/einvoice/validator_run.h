#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qalo::invoice_tool::testing {

// A test that runs the `validate` script of a directory of official
// validation artifacts, found through the environment variable named
// `env_var`, else `default_dir` (the build's default); the test is skipped,
// saying so, when the directory is absent.
class validator_run : public ::testing::Test {
 public:
  // What a warning of the rules does: printed, or a failure of the test.
  enum class warnings { print, fail };

 protected:
  validator_run(const char* env_var, const char* default_dir, const char* artifacts_name);
  void SetUp() override;

  // Runs validate once on all of `files` (`label` names them in messages);
  // fails on a non-zero status, on any file not counted valid, or if the
  // script wrote anything into its own directory; the warnings it gives are
  // printed or fail the test as `on_warning` says.
  void expect_valid(const std::vector<std::string>& files, const char* label, warnings on_warning);

 private:
  const char* env_var_;
  const char* default_dir_;
  const char* artifacts_name_;
  std::string dir_;
  std::string script_;
};

}  // namespace qalo::invoice_tool::testing
