/*
 * Gives each invoice test a private home directory and offers helpers for files, listings and
 * shell commands. SetUp saves the invoice class's static state, PATH and the working directory,
 * then creates the home; TearDown puts them back. Tests call init_home, and where needed
 * use_default_template or put_on_path, in between.
 */
#include "invoice/test_home.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>

#include "qalo/test_support/process.h"

namespace fs = std::filesystem;

namespace qalo::bz::testing {

// State is saved before the directory is made, because TearDown runs even when the assertion here
// fails. had_path_ tells an unset PATH from an empty one.
void invoice_home::SetUp() {
  saved_homedir_ = invoice::homedir;
  saved_prev_id_ = invoice::prev_id;
  const char* path = std::getenv("PATH");
  had_path_ = path != nullptr;
  if (had_path_) saved_path_ = path;
  saved_cwd_ = fs::current_path().string();

  dir_ = std::make_unique<test_support::temp_dir>("qalo-invoice");
  ASSERT_TRUE(dir_->ok()) << dir_->error();
  home_ = dir_->path();
  fs::create_directory(inv());
}

void invoice_home::TearDown() {
  invoice::homedir = saved_homedir_;
  invoice::prev_id = saved_prev_id_;
  restore_path();
  // Leaves the temporary directory, in case a test moved into it, before dir_ is released.
  fs::current_path(saved_cwd_);
  dir_.reset();
}

void invoice_home::init_home(const std::string& counter) {
  // Written first, so that init finds the counter in place.
  write_file(inv() + "/lastiid", counter);
  ASSERT_TRUE(invoice::init(home_));
}

void invoice_home::use_default_template() {
  const char* source = std::getenv("QALO_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "QALO_SOURCE_DIR names the repository (set by CTest)";
  write_file(inv() + "/template.svg", read_file(std::string(source) + "/invoice/template.svg"));
}

// The script's directory goes in front of PATH, so it hides an installed program of the same name
// until restore_path.
void invoice_home::put_on_path(const std::string& name, const std::string& body) {
  const std::string bin = home_ + "/bin";
  fs::create_directories(bin);
  const std::string script = bin + "/" + name;
  write_file(script, "#!/bin/sh\n" + body + "\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  const char* path = std::getenv("PATH");
  // With no PATH the colon is left out too, since an empty entry would mean the current directory.
  const std::string rest = path ? std::string(":") + path : "";
  ::setenv("PATH", (bin + rest).c_str(), 1);
}

void invoice_home::restore_path() {
  if (had_path_) {
    ::setenv("PATH", saved_path_.c_str(), 1);
  } else {
    ::unsetenv("PATH");
  }
}

// Leaves the id, total, closed flag and address lines at their defaults.
invoice complete_record() {
  invoice r;
  r.issue_date = "2021-03-01";
  r.due_date = "2021-03-31";
  r.client_ref = "ACME-7";
  r.concept = "Consulting, March";
  r.subtotal = 100;
  r.total_vat = 21;
  return r;
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void write_file(const std::string& path, const std::string& content) {
  ASSERT_TRUE(test_support::write_file(path, content)) << path;
}

std::string read_file(const std::string& path) {
  std::optional<std::string> content = test_support::read_file(path);
  EXPECT_TRUE(content.has_value()) << "cannot read " << path;
  return content.value_or("");
}

// A missing directory gives an empty list instead of an exception, unlike tree.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> tree(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Closes the quotes around each apostrophe: it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string run(const std::string& command, int* status) {
  const test_support::process_result r = test_support::run_process({"/bin/sh", "-c", command});
  if (!r.failure.empty()) ADD_FAILURE() << "cannot run " << command << ": " << r.failure;
  // Passes the command's error output on, so it appears in the test log; add 2>&1 to the command
  // to get it in the result.
  std::cerr << r.err;
  if (status) *status = r.status;
  return r.out;
}

}  // namespace qalo::bz::testing
