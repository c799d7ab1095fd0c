// read_counter() reads the counter as the library's init() does, without
// touching the library's members; the library itself is the oracle.
#include "qalo-invoice/home/library_statics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "invoice/invoice.h"
#include "qalo/test_support/files.h"
#include "qalo/test_support/temp_dir.h"

namespace qalo::invoice_tool {
namespace {

using qalo::bz::invoice;

// For each text, read_counter() runs first and must leave both members alone; only then does
// init() run, since it sets them. The two must agree on whether the text reads and on the number.
TEST(ReadCounter, ReadsWhatTheLibraryReadsAndSetsNothing) {
  test_support::temp_dir dir("qalo-counter");
  ASSERT_TRUE(dir.ok()) << dir.error();
  const home_paths paths(dir.path());
  ASSERT_EQ(::mkdir(paths.invoice.c_str(), 0755), 0);
  // The texts cover white space, trailing text, signs, and the largest 64-bit value with the one
  // above it. The last needs its explicit length to keep the zero byte after the 9.
  const std::string texts[] = {"0",  "12\n", "  \t\n7", "12abc", "007", "", "-1", "+3", "abc", " \n",
                               "18446744073709551615", "18446744073709551616", std::string("9\0x", 3)};
  for (const std::string& text : texts) {
    SCOPED_TRACE('"' + text + '"');
    ASSERT_TRUE(test_support::write_file(paths.counter, text));
    // Values that no text here yields, so a stray write to either member would show.
    invoice::homedir = "untouched";
    invoice::prev_id = 424242;
    const std::optional<std::uint64_t> read = read_counter(paths);
    EXPECT_EQ(invoice::homedir, "untouched");
    EXPECT_EQ(invoice::prev_id, 424242u);

    std::string diagnostics;
    const bool library_reads = invoice::init(paths.home, diagnostics);
    ASSERT_EQ(read.has_value(), library_reads) << diagnostics;
    if (read) {
      EXPECT_EQ(*read, invoice::prev_id);
    }
  }
  // With the file gone there is no number, which differs from a counter of 0.
  ASSERT_EQ(::unlink(paths.counter.c_str()), 0);
  EXPECT_EQ(read_counter(paths), std::nullopt);
}

TEST(HomedirPointed, PointsWhileItLivesThenBack) {
  const home_paths paths("/some/home");
  point_at(paths);
  EXPECT_EQ(invoice::homedir, "/some/home/invoice");
  {
    // The inner scope ends this object's life before the next check, which must find the directory
    // point_at() had set.
    homedir_pointed at("/some/home/invoice/outbox/stage");
    EXPECT_EQ(invoice::homedir, "/some/home/invoice/outbox/stage");
  }
  EXPECT_EQ(invoice::homedir, "/some/home/invoice");
  set_counter(5);
  EXPECT_EQ(counter(), 5u);
  EXPECT_EQ(invoice::prev_id, 5u);
}

}  // namespace
}  // namespace qalo::invoice_tool
