#include "einvoice/en16931_run.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "tool_runner.h"

namespace qalo::invoice_tool::testing {
namespace {

namespace fs = std::filesystem;

std::string artifacts_dir() {
  const char* dir = std::getenv("QALO_EN16931_DIR");
  return dir && *dir ? dir : QALO_EN16931_DEFAULT_DIR;
}

// Names and modification times of everything under `dir`.
std::map<std::string, fs::file_time_type> snapshot(const std::string& dir) {
  std::map<std::string, fs::file_time_type> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) entries[e.path().string()] = e.last_write_time();
  return entries;
}

// Runs validate on `files`; fails on a non-zero status or any file not
// counted valid, and prints the warnings or fails on them.
void validate(const std::string& script, const std::vector<std::string>& files, const char* syntax,
              en16931_run::warnings on_warning) {
  ASSERT_FALSE(files.empty());
  std::vector<std::string> argv{script};
  argv.insert(argv.end(), files.begin(), files.end());
  run_result r = run_program(argv);
  std::istringstream lines(r.out);
  std::string line, last;
  while (std::getline(lines, line)) {
    if (line.find(": warning ") != std::string::npos) {
      if (on_warning == en16931_run::warnings::fail)
        ADD_FAILURE() << syntax << " " << line;
      else
        std::cout << syntax << " " << line << "\n";
    }
    last = line;
  }
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(last, std::to_string(files.size()) + " valid, 0 invalid") << r.out << r.err;
}

}  // namespace

void en16931_run::SetUp() {
  dir_ = artifacts_dir();
  if (!fs::is_directory(dir_)) GTEST_SKIP() << "no EN 16931 validation artifacts at " << dir_ << " (set QALO_EN16931_DIR)";
  script_ = dir_ + "/validate";
  ASSERT_TRUE(fs::exists(script_)) << script_;
}

void en16931_run::expect_all_valid(const std::vector<std::string>& cii_files,
                                   const std::vector<std::string>& ubl_files, warnings on_warning) {
  auto before = snapshot(dir_);
  validate(script_, cii_files, "CII", on_warning);
  validate(script_, ubl_files, "UBL", on_warning);
  EXPECT_EQ(snapshot(dir_), before) << "validate wrote beside itself";
}

}  // namespace qalo::invoice_tool::testing
