#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qalo::faults {

// A fresh directory under TMPDIR (or /tmp), removed with all it holds.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void write_file(const std::string& path, const std::string& content);
// The whole file; fails the test if it cannot be read.
std::string read_file(const std::string& path);
bool exists(const std::string& path);
// Every entry below `dir`, as paths relative to it, sorted.
std::vector<std::string> tree(const std::string& dir);

// Runs `argv` (found through PATH, no shell) and waits for it; its standard
// output and error go to `output`. Returns the exit status, or -1 when it
// did not exit normally.
int run_tool(const std::vector<std::string>& argv, std::string* output = nullptr);

// Sends what the process writes on file descriptor 2 to a file until
// finish(), which returns it.
class stderr_capture {
 public:
  stderr_capture();
  ~stderr_capture();
  std::string finish();

 private:
  scratch_dir dir_;
  int saved_ = -1;
};

// An invoice home under a scratch root, with the repository's default
// template and a counter, set up by make_home(). The invoice statics and
// PATH are restored after each test.
class invoice_home : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // `home`/invoice with template.svg and lastiid, then init(home).
  void make_home(const std::string& home, const std::string& counter = "0");
  // Puts an executable script `name` first on PATH.
  void put_on_path(const std::string& name, const std::string& script);
  void restore_path();

  const std::string& root() const { return root_.path(); }

 private:
  scratch_dir root_;
  std::string saved_homedir_;
  std::uint64_t saved_prev_id_ = 0;
  bool had_path_ = false;
  std::string saved_path_;
};

}  // namespace qalo::faults
