/*
 * Tests the PATH lookup with small script files in temporary directories. PATH and the working
 * directory belong to the whole process, so each change is undone: path_set restores PATH when its
 * scope ends, and the second test changes back to the directory it started in.
 */
#include "qalo-invoice/io/path_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tool_runner.h"

namespace qalo::invoice_tool {
namespace {

using invoice_tool::testing::temp_dir;
using invoice_tool::testing::write_file;

// Sets PATH (or unsets it, for nullopt) while it lives, then puts it back.
class path_set {
 public:
  explicit path_set(const std::optional<std::string>& value) {
    // Copied into a string, because the pointer from getenv() may not outlive the setenv() or
    // unsetenv() that follows.
    if (const char* old = std::getenv("PATH")) saved_ = old;
    if (value) {
      ::setenv("PATH", value->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  ~path_set() {
    if (saved_) {
      ::setenv("PATH", saved_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  path_set(const path_set&) = delete;
  path_set& operator=(const path_set&) = delete;

 private:
  // Empty when PATH was unset, which the destructor restores as unset rather than as "".
  std::optional<std::string> saved_;
};

TEST(FindOnPath, TakesTheFirstExecutableFileInPathsOrder) {
  temp_dir dir;
  const std::string plain = dir.path() + "/plain", runs = dir.path() + "/runs", also = dir.path() + "/also";
  const std::string folder = dir.path() + "/folder";
  for (const std::string& d : {plain, runs, also, folder}) ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
  write_file(plain + "/tool", "#!/bin/sh\n");  // not executable
  write_file(runs + "/tool", "#!/bin/sh\n");
  write_file(also + "/tool", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((runs + "/tool").c_str(), 0755), 0);
  ASSERT_EQ(::chmod((also + "/tool").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((folder + "/tool").c_str(), 0755), 0);  // a directory is not a program

  // The first two cases swap the order of two good directories. In the last two the lookup still
  // tries the working directory, which is expected to hold no "tool".
  const struct {
    std::optional<std::string> path;
    std::string found;
  } cases[] = {
      {plain + ":" + folder + ":" + runs + ":" + also, runs + "/tool"},
      {also + ":" + runs, also + "/tool"},
      {plain + ":" + folder, ""},
      {"", ""},
      {std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.value_or("(unset)"));
    path_set set(c.path);
    EXPECT_EQ(find_on_path("tool"), c.found);
  }
}

TEST(FindOnPath, AnEmptyEntryIsTheWorkingDirectory) {
  temp_dir dir;
  write_file(dir.path() + "/tool", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((dir.path() + "/tool").c_str(), 0755), 0);
  // Given a null buffer, getcwd() allocates one, hence the free() once it is copied.
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  const std::string back = cwd;
  std::free(cwd);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // A trailing, a leading and a doubled colon each leave one empty entry.
  for (const std::string path : {"/nonexistent:", ":/nonexistent", "/nonexistent::/nonexistent"}) {
    path_set set(path);
    EXPECT_EQ(find_on_path("tool"), "./tool") << path;
  }
  // Done before temp_dir goes out of scope, so the process is not left in a removed directory.
  ASSERT_EQ(::chdir(back.c_str()), 0);
}

}  // namespace
}  // namespace qalo::invoice_tool
