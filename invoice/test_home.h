#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "qalo/test_support/files.h"
#include "qalo/test_support/temp_dir.h"

namespace qalo::bz::testing {

// A fresh, empty directory per test that serves as the caller's home; the
// invoice home is its "invoice" subdirectory (created by SetUp). The
// process-wide state that tests touch (the invoice statics, PATH and the
// working directory) is saved in SetUp and restored in TearDown.
class invoice_home : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // home() + "/invoice", and init() run on home() with a counter of 0.
  std::string inv() const { return home_ + "/invoice"; }
  const std::string& home() const { return home_; }
  void init_home(const std::string& counter = "0\n");
  // Copies the repository's default template.svg into inv().
  void use_default_template();

  // Puts an executable shell script `name` with the given body into a fresh
  // directory and makes that directory the first entry of PATH.
  void put_on_path(const std::string& name, const std::string& body);
  // PATH as it was before the test.
  void restore_path();

 private:
  std::unique_ptr<test_support::temp_dir> dir_;
  std::string home_;
  std::string saved_homedir_;
  std::uint64_t saved_prev_id_ = 0;
  bool had_path_ = false;
  std::string saved_path_;
  std::string saved_cwd_;
};

// Every field that close() checks is filled.
invoice complete_record();

// Fails the test if the file cannot be written.
void write_file(const std::string& path, const std::string& content);
// The whole file; fails the test if it cannot be read.
std::string read_file(const std::string& path);
using test_support::exists;
// Names in a directory, sorted.
std::vector<std::string> entries(const std::string& dir);
// Every entry below `dir`, as paths relative to it, sorted.
std::vector<std::string> tree(const std::string& dir);
// `word` quoted for the shell.
std::string quoted(const std::string& word);
// Runs a command through the shell; its standard output, and its exit status
// (-1 when it did not exit normally) in `status` when given. What it writes
// on standard error goes to this process's standard error.
std::string run(const std::string& command, int* status = nullptr);

}  // namespace qalo::bz::testing
