/*
 * Runs replace_file against a real temporary directory and checks the bytes and permission bits a
 * file ends up with, the names left beside it and the errno of a failure. The fixture puts
 * staged_open in place of open_unnamed, so a case can make the unnamed-file way fail or let a
 * rival file appear in mid-call, and unnamed_calls tells whether that way was tried. These hooks,
 * link_through_proc and the umask are shared by the whole process, so the fixture resets them
 * around the tests.
 */
#include "invoice/replace_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qalo/test_support/temp_dir.h"

namespace qalo::bz::detail {
namespace {

// A file that cannot be opened reads as "", so compare with non-empty text to prove that the file
// is there.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Returns 0 when stat fails, which no expected mode here equals.
mode_t bits(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The order is whatever the directory yields; sort before comparing more than one name.
std::vector<std::string> names(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir)) found.push_back(e.path().filename().string());
  return found;
}

// What the stand-in for open_unnamed does, chosen per case.
int fail_with = 0;              // errno to fail with, 0: open for real
std::string take_name;          // a path to create first, as another process might
int unnamed_calls = 0;

// The rival file is made before the outcome is chosen, so it exists by the time replace_file tries
// to link its own. Its mode 0600 differs from the 0644 that new files get under the fixture's
// umask, which makes kept bits visible.
int staged_open(const char* dir, int flags, mode_t mode) {
  ++unnamed_calls;
  if (!take_name.empty()) {
    const int fd = ::open(take_name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      (void)!::write(fd, "theirs", 6);
      ::close(fd);
    }
  }
  if (fail_with != 0) {
    errno = fail_with;
    return -1;
  }
  return ::open(dir, flags, mode);
}

class ReplaceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok()) << dir_.error();
    saved_open_ = open_unnamed;
    open_unnamed = staged_open;
    fail_with = 0;
    take_name.clear();
    unnamed_calls = 0;
    saved_umask_ = ::umask(022);
  }
  void TearDown() override {
    open_unnamed = saved_open_;
    // replace_file sets this itself once the kernel refuses a link by descriptor, so it is cleared
    // even for tests that leave it alone.
    link_through_proc = false;
    ::umask(saved_umask_);
  }
  const std::string& dir() const { return dir_.path(); }
  std::string path(const std::string& name) const { return dir() + "/" + name; }

 private:
  test_support::temp_dir dir_{"qalo-replace"};
  int (*saved_open_)(const char*, int, mode_t) = nullptr;
  mode_t saved_umask_ = 0;
};

// A new name: the unnamed file is used where it is available, else the
// temporary name; either way only the final file is left, with the bits of
// its mode.
TEST_F(ReplaceFile, NewFileWhetherOrNotUnnamedFilesExist) {
  struct {
    const char* what;
    int fail_with;
  } const cases[] = {
      {"unnamed file", 0},
      {"not supported by the file system", EOPNOTSUPP},
      {"kernel without unnamed files", EISDIR},
      {"flag not understood", EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 0666 less umask 027 is 0640. The fixed mode is paired with umask 077, which would leave 0600
    // if fchmod did not set 0644 afterwards.
    for (const auto& [mode, umask_bits, expected] : {std::tuple{new_mode::from_umask, 027, 0640},
                                                     std::tuple{new_mode::rw_r__r__, 077, 0644}}) {
      for (const auto& [how, through_proc] : {std::pair{flush::none, false}, std::pair{flush::none, true},
                                             std::pair{flush::to_disk, false}}) {
        // Without this the second round would find the name taken, skip the unnamed file and leave
        // unnamed_calls at 0.
        std::filesystem::remove(path("out.svg"));
        link_through_proc = through_proc;
        fail_with = c.fail_with;
        unnamed_calls = 0;
        ::umask(static_cast<mode_t>(umask_bits));
        EXPECT_EQ(replace_file(dir(), "out.svg", "<svg>\n</svg>\n", mode, how), 0);
        // One call even where it fails: link_new then returns -1 and replace_file goes on to
        // create_temp without another try.
        EXPECT_EQ(unnamed_calls, 1);
        EXPECT_EQ(contents(path("out.svg")), "<svg>\n</svg>\n");
        EXPECT_EQ(bits(path("out.svg")), static_cast<mode_t>(expected));
        EXPECT_EQ(names(dir()), std::vector<std::string>{"out.svg"});
      }
    }
  }
}

// An existing name is replaced, not overwritten: another link keeps the old
// bytes, and the file keeps its permission bits whatever the mode says.
TEST_F(ReplaceFile, ExistingFileIsReplacedAndKeepsItsBits) {
  for (const auto mode : {new_mode::from_umask, new_mode::rw_r__r__}) {
    std::filesystem::remove(path("out.svg"));
    std::filesystem::remove(path("other"));
    ASSERT_EQ(replace_file(dir(), "out.svg", "old", mode, flush::none), 0);
    // Under umask 022 both modes give a new file 0644, so 0600 afterwards can only come from the
    // old file.
    ASSERT_EQ(::chmod(path("out.svg").c_str(), 0600), 0);
    ASSERT_EQ(::link(path("out.svg").c_str(), path("other").c_str()), 0);
    unnamed_calls = 0;
    EXPECT_EQ(replace_file(dir(), "out.svg", "new", mode, flush::none), 0);
    EXPECT_EQ(unnamed_calls, 0) << "an existing name goes the temporary-name way at once";
    EXPECT_EQ(contents(path("out.svg")), "new");
    EXPECT_EQ(contents(path("other")), "old");
    EXPECT_EQ(bits(path("out.svg")), 0600u);
    auto left = names(dir());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other", "out.svg"}));
  }
}

// A name that appears while the unnamed file is written: that file is then
// replaced the other way and keeps its bits.
TEST_F(ReplaceFile, NameTakenMeanwhileIsReplacedAndKeepsItsBits) {
  for (const bool through_proc : {false, true}) {
    SCOPED_TRACE(through_proc ? "linked through /proc" : "linked by descriptor");
    std::filesystem::remove(path("out.svg"));
    link_through_proc = through_proc;
    // replace_file's first stat finds no file, then staged_open creates it, so linkat fails with
    // EEXIST. The second stat sees the rival, and its 0600 is copied to the temporary file.
    take_name = path("out.svg");
    unnamed_calls = 0;
    EXPECT_EQ(replace_file(dir(), "out.svg", "ours", new_mode::from_umask, flush::none), 0);
    EXPECT_EQ(unnamed_calls, 1);
    EXPECT_EQ(contents(path("out.svg")), "ours");
    EXPECT_EQ(bits(path("out.svg")), 0600u);
    EXPECT_EQ(names(dir()), std::vector<std::string>{"out.svg"});
  }
}

// Three failures at different steps: a missing directory ends in link_new with ENOENT, a directory
// under the target name is met only by the rename, and a name of 300 bytes exceeds the usual limit
// of 255. After the second, the temporary file must have been removed again.
TEST_F(ReplaceFile, FailuresLeaveNothingBehind) {
  EXPECT_EQ(replace_file(path("missing"), "out.svg", "x", new_mode::from_umask, flush::none), ENOENT);
  std::filesystem::create_directory(path("out.svg"));
  EXPECT_EQ(replace_file(dir(), "out.svg", "x", new_mode::from_umask, flush::none), EISDIR);
  const std::string too_long(300, 'n');
  EXPECT_EQ(replace_file(dir(), too_long, "x", new_mode::from_umask, flush::none), ENAMETOOLONG);
  EXPECT_EQ(names(dir()), std::vector<std::string>{"out.svg"});
  EXPECT_TRUE(std::filesystem::is_empty(path("out.svg")));
}

}  // namespace
}  // namespace qalo::bz::detail
