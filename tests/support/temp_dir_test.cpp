/*
 * Checks that two directories made with one prefix are distinct, exist while their objects live,
 * and are removed with nested contents afterwards, and that a failed creation is reported.
 */
#include "qalo/test_support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "qalo/test_support/files.h"

namespace qalo::test_support {
namespace {

TEST(TempDir, FreshEmptyAndGoneWithEverythingInIt) {
  std::string path;
  {
    const temp_dir a("qalo-support-test");
    const temp_dir b("qalo-support-test");
    ASSERT_TRUE(a.ok()) << a.error();
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_EQ(a.error(), "");
    EXPECT_NE(a.path(), b.path());
    struct stat st {};
    ASSERT_EQ(::stat(a.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    path = a.path();
    ASSERT_EQ(::mkdir((path + "/sub").c_str(), 0700), 0);
    ASSERT_TRUE(write_file(path + "/sub/f", "x"));
  }
  EXPECT_FALSE(exists(path));
}

TEST(TempDir, UnmakeableDirectoryIsReported) {
  // The slash puts the new directory inside no-such-parent, which does not exist under the
  // temporary directory, so creation fails.
  const temp_dir dir("no-such-parent/x");
  EXPECT_FALSE(dir.ok());
  EXPECT_EQ(dir.path(), "");
  EXPECT_NE(dir.error().find("cannot create "), std::string::npos) << dir.error();
}

}  // namespace
}  // namespace qalo::test_support
