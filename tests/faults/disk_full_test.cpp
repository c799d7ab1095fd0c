// The invoice home on a small tmpfs that the test fills up: close() and the
// renderers fail with their messages and lose nothing, and numbering goes on
// where it stopped once space is freed.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "invoice/test_home.h"
#include "qalo/test_support/tmpfs.h"

namespace qalo::faults {
namespace {

using qalo::bz::invoice;
using qalo::bz::testing::complete_record;
using qalo::bz::testing::exists;
using qalo::bz::testing::read_file;
using qalo::bz::testing::tree;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class DiskFull : public qalo::bz::testing::invoice_home {
 protected:
  void SetUp() override {
    invoice_home::SetUp();
    // The invoice home itself is the mount.
    disk_ = std::make_unique<test_support::tmpfs_mount>(inv(), "256k");
    if (!disk_->mounted()) GTEST_SKIP() << disk_->why_not();
  }

  void TearDown() override {
    disk_.reset();
    invoice_home::TearDown();
  }

  // Writes a filler file until the file system has no byte left.
  void fill() { ASSERT_EQ(test_support::fill_file_system(filler()), ""); }

  std::string filler() const { return inv() + "/filler"; }

 private:
  std::unique_ptr<test_support::tmpfs_mount> disk_;
};

TEST_F(DiskFull, FailuresChangeNothingAndNumberingResumesWhenSpaceIsFreed) {
  init_home("5");
  use_default_template();
  invoice first = complete_record();
  ASSERT_EQ(first.close(), "");
  ASSERT_EQ(first.id, invoice::base_id + 6);

  fill();
  const std::vector<std::string> before = tree(inv());

  invoice second = complete_record();
  second.total = 7.5;  // close() computes total only when it succeeds
  EXPECT_EQ(second.close(), inv() + "/lastiid cannot be written: No space left on device\n");
  EXPECT_EQ(invoice::prev_id, 6u);
  EXPECT_EQ(second.id, 0u);
  EXPECT_EQ(second.total, 7.5);
  EXPECT_FALSE(second.closed);
  EXPECT_EQ(read_file(inv() + "/lastiid"), "6");
  EXPECT_EQ(tree(inv()), before) << "a failed close left something behind";

  // A new file name, so no earlier file's space is freed by truncation.
  const std::string open_svg = inv() + "/outbox/invoice__18446744073709551615_2021-03-31.svg";
  CaptureStderr();
  EXPECT_FALSE(second.generate_svg());
  EXPECT_EQ(GetCapturedStderr(), "error writing file " + open_svg + "\n");
  CaptureStderr();
  EXPECT_FALSE(second.generate_pdf());
  EXPECT_EQ(GetCapturedStderr(), "error writing file " + open_svg + "\n");
  EXPECT_FALSE(exists(inv() + "/outbox/invoice__18446744073709551615_2021-03-31.pdf"));

  ASSERT_EQ(::unlink(filler().c_str()), 0);
  EXPECT_EQ(second.close(), "");
  EXPECT_EQ(second.id, invoice::base_id + 7);
  EXPECT_EQ(read_file(inv() + "/lastiid"), "7");
  EXPECT_TRUE(second.generate_svg());
}

}  // namespace
}  // namespace qalo::faults
