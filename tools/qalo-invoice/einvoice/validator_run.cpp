/*
 * Runs an external validate script over invoice files and judges what it prints. SetUp() finds the
 * script's directory, or skips the test, and sets the script_ path that expect_valid() needs.
 */
#include "einvoice/validator_run.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "tool_runner.h"

namespace qalo::invoice_tool::testing {
namespace {

namespace fs = std::filesystem;

// Names and modification times of everything under `dir`.
std::map<std::string, fs::file_time_type> snapshot(const std::string& dir) {
  std::map<std::string, fs::file_time_type> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) entries[e.path().string()] = e.last_write_time();
  return entries;
}

}  // namespace

validator_run::validator_run(const char* env_var, const char* default_dir, const char* artifacts_name)
    : env_var_(env_var), default_dir_(default_dir), artifacts_name_(artifacts_name) {}

void validator_run::SetUp() {
  const char* dir = std::getenv(env_var_);
  // A variable that is set but empty counts as unset.
  dir_ = dir && *dir ? dir : default_dir_;
  if (!fs::is_directory(dir_))
    GTEST_SKIP() << "no " << artifacts_name_ << " validation artifacts at " << dir_ << " (set " << env_var_ << ")";
  script_ = dir_ + "/validate";
  ASSERT_TRUE(fs::exists(script_)) << script_;
}

void validator_run::expect_valid(const std::vector<std::string>& files, const char* label, warnings on_warning) {
  // Without files a summary of 0 valid, 0 invalid would pass and prove nothing.
  ASSERT_FALSE(files.empty());
  auto before = snapshot(dir_);
  std::vector<std::string> argv{script_};
  argv.insert(argv.end(), files.begin(), files.end());
  run_result r = run_program(argv);
  std::istringstream lines(r.out);
  std::string line, last;
  while (std::getline(lines, line)) {
    if (line.find(": warning ") != std::string::npos) {
      if (on_warning == warnings::fail)
        ADD_FAILURE() << label << " " << line;
      else
        std::cout << label << " " << line << "\n";
    }
    // Keeps the final line, where the summary is expected: two good files need exactly "2 valid, 0
    // invalid".
    last = line;
  }
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(last, std::to_string(files.size()) + " valid, 0 invalid") << r.out << r.err;
  // Comparing the two maps shows files added, removed or given a new modification time during the
  // run.
  EXPECT_EQ(snapshot(dir_), before) << "validate wrote beside itself";
}

}  // namespace qalo::invoice_tool::testing
