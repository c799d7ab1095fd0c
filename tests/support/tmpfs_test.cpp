/*
 * Fills a 64k tmpfs mounted over a temporary directory and checks that writes fail when it is full
 * and work again once the filler is cut back. Tests using the fixture are skipped where mounting
 * is not allowed; the one for an uncreatable filler needs no mount.
 */
#include "qalo/test_support/tmpfs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "qalo/test_support/files.h"
#include "qalo/test_support/temp_dir.h"

namespace qalo::test_support {
namespace {

off_t size_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class Tmpfs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok()) << dir_.error();
    disk_ = std::make_unique<tmpfs_mount>(dir_.path(), "64k");
    if (!disk_->mounted()) GTEST_SKIP() << disk_->why_not();
  }
  // The unmount has to come before dir_ removes the directory, which cannot be done while it is a
  // mount point.
  void TearDown() override { disk_.reset(); }
  std::string at(const std::string& name) const { return dir_.path() + "/" + name; }

  temp_dir dir_;
  std::unique_ptr<tmpfs_mount> disk_;
};

TEST_F(Tmpfs, FilledLeavesNoRoomAndLeaveCutsTheFillerBack) {
  ASSERT_EQ(fill_file_system(at("filler")), "");
  const off_t full = size_of(at("filler"));
  EXPECT_GT(full, 0);
  EXPECT_FALSE(write_file(at("more"), std::string(4096, 'y')));

  // The second call truncates and refills the same filler, so it reaches the same full size before
  // 8192 bytes are cut, room for the 4096 of "more".
  ASSERT_EQ(fill_file_system(at("filler"), 8192), "");
  EXPECT_EQ(size_of(at("filler")), full - 8192);
  EXPECT_TRUE(write_file(at("more"), std::string(4096, 'y')));
}

TEST(FillFileSystem, ReportsAFillerItCannotCreate) {
  temp_dir dir;
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::string filler = dir.path() + "/missing/filler";
  EXPECT_EQ(fill_file_system(filler), filler + ": No such file or directory");
}

}  // namespace
}  // namespace qalo::test_support
