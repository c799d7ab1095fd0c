/*
 * Checks the text of single progress lines, then the behaviour of a bar writing to a string
 * stream. The line tests compare whole lines for given counts, times and widths. The bar tests
 * split or search what was written by '\r' and '[', and where timing matters they pass a clock
 * that the test moves by hand, so no test has to wait.
 */
#include "qalo-invoice/cli/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

namespace qalo::invoice_tool {
namespace {

struct line_case {
  std::size_t done, total, failed;
  double elapsed;
  std::string line;
};

TEST(ProgressLine, CountsRateAndTimeLeft) {
  // The time left is what remains divided by the rate: 7199 lines at 0.5/s are 14398 s, shown as
  // 3:59:58. Cells round down: 1 of 3 fills 24 / 3 = 8, while 2 of 100 fills none.
  const line_case cases[] = {
      {0, 10, 0, 0.0, "[------------------------] 0/10  --/s  --:-- left"},
      {0, 10, 0, 3.0, "[------------------------] 0/10  --/s  --:-- left"},
      {5, 10, 0, 2.0, "[############------------] 5/10  2.5/s  0:02 left"},
      {10, 10, 1, 4.0, "[########################] 10/10 (1 failed)  2.5/s  0:00 left"},
      {1, 3, 0, 0.5, "[########----------------] 1/3  2.0/s  0:01 left"},
      {1, 7200, 0, 2.0, "[------------------------] 1/7200  0.5/s  3:59:58 left"},
      {2, 100, 0, 10.0, "[------------------------] 2/100  0.2/s  8:10 left"},
      {0, 0, 0, 0.0, "[########################] 0/0  --/s  --:-- left"},
  };
  for (const line_case& c : cases) EXPECT_EQ(progress_line(c.done, c.total, c.failed, c.elapsed), c.line);
}

// A narrow terminal gets a narrower bar, then fewer parts, never a line
// that fills it.
TEST(ProgressLine, FitsTheColumns) {
  struct fit_case {
    std::size_t done, total, failed, columns;
    std::string line;
  };
  // At 41 columns room is 40 and the text takes 22, leaving 40 - 22 - 3 = 15 cells, 7 of them
  // filled. At 34 the bar is down to its 8 cells, so at 33 the rate goes and the bar grows again
  // to 14. With a failed count, 36 columns also cost the time left, and at 20 the bar itself is
  // gone.
  const fit_case cases[] = {
      {5, 10, 0, 41, "[#######--------] 5/10  2.5/s  0:02 left"},
      {5, 10, 0, 40, "[#######-------] 5/10  2.5/s  0:02 left"},
      {5, 10, 0, 34, "[####----] 5/10  2.5/s  0:02 left"},
      {5, 10, 0, 33, "[#######-------] 5/10  0:02 left"},
      {5, 10, 1, 40, "[#####-----] 5/10 (1 failed)  0:02 left"},
      {5, 10, 1, 36, "[########---------] 5/10 (1 failed)"},
      {5, 10, 1, 30, "[#####------] 5/10 (1 failed)"},
      {5, 10, 1, 20, "5/10 (1 failed)"},
      {5, 10, 1, 10, "5/10 (1 f"},
      {0, 53, 0, 40, "[--------------] 0/53  --/s  --:-- left"},
      {5, 10, 0, 1, ""},
  };
  for (const fit_case& c : cases) {
    std::string line = progress_line(c.done, c.total, c.failed, 2.0, c.columns);
    EXPECT_EQ(line, c.line) << c.columns;
    // Strictly less, since the last column must stay free; one column therefore leaves an empty
    // line.
    EXPECT_LT(line.size(), c.columns);
  }
}

TEST(ProgressBar, RedrawsInPlaceAndWipesItself) {
  std::ostringstream out;
  // The empty clock means real time here, so the rate and time left cannot be foretold.
  progress_bar bar(out, true, 2, {}, 80);
  bar.step(false);
  std::string first = out.str();
  // 31 characters are the '\r', the bar with its brackets and space (27) and "1/2"; the comparison
  // stops before the rate.
  ASSERT_EQ(first.substr(0, 31), "\r[############------------] 1/2");
  bar.clear();
  std::string wiped = out.str().substr(first.size());
  // One less than the first drawing, whose '\r' takes no column.
  EXPECT_EQ(wiped, "\r" + std::string(first.size() - 1, ' ') + "\r");
  bar.clear();
  EXPECT_EQ(out.str().size(), first.size() + wiped.size()) << "a second clear writes nothing";
}

// At 40 columns a whole run stays on one line, redrawn in place and
// blanked at the end; it never wraps into a line per drawing.
TEST(ProgressBar, OneLineOfTheTerminalsWidth) {
  std::ostringstream out;
  progress_bar::clock::time_point now{};
  progress_bar bar(out, true, 53, [&now] { return now; }, 40);
  for (int i = 0; i < 53; ++i) {
    // 150 ms is more than the 100 ms limit, so each of the 53 steps draws.
    now += std::chrono::milliseconds(150);
    // Fails for i = 3, 13, 23, 33 and 43, the 5 failures expected below.
    bar.step(i % 10 == 3);
  }
  bar.clear();
  const std::string shown = out.str();
  EXPECT_EQ(shown.find('\n'), std::string::npos);
  std::size_t drawings = 0;
  // Each round takes the text from one '\r' up to the next, which is what stands on the terminal
  // line at one time.
  for (std::size_t start = 0; start < shown.size();) {
    ASSERT_EQ(shown[start], '\r');
    std::size_t end = shown.find('\r', start + 1);
    if (end == std::string::npos) end = shown.size();
    EXPECT_LT(end - start - 1, 40u) << shown.substr(start + 1, end - start - 1);
    // The wipe adds a blank stretch and an empty one, which do not start with '[' and are not
    // counted as drawings.
    drawings += shown.compare(start + 1, 1, "[") == 0 ? 1 : 0;
    start = end;
  }
  EXPECT_EQ(drawings, 53u);
  // Room is 39 and the counts take 16 characters; the time left fits beside them but the rate does
  // not, which leaves 39 - 27 - 3 = 9 cells.
  EXPECT_NE(shown.find("\r[#########] 53/53 (5 failed)  0:00 left"), std::string::npos) << shown;
  // Starting at size - 2 skips the final '\r' and finds the one that begins the wipe; the first
  // non-blank after it must be that final '\r'.
  const std::size_t last = shown.rfind('\r', shown.size() - 2);
  EXPECT_EQ(shown.substr(last + 1).find_first_not_of(' '), shown.size() - last - 2) << "ends blanked, then \\r";
}

TEST(ProgressBar, DisabledWritesNothing) {
  std::ostringstream out;
  progress_bar bar(out, false, 2);
  bar.step(true);
  bar.clear();
  EXPECT_EQ(out.str(), "");
}

TEST(ProgressBar, DrawsAtMostTenTimesASecond) {
  std::ostringstream out;
  progress_bar::clock::time_point now{};
  progress_bar bar(out, true, 5, [&now] { return now; }, 80);
  // Each drawing at this width holds exactly one '[', so counting them counts drawings.
  auto draws = [&out] {
    std::size_t n = 0;
    for (char c : out.str()) n += c == '[' ? 1 : 0;
    return n;
  };
  bar.step(false);  // the first step draws
  EXPECT_EQ(draws(), 1u);
  now += std::chrono::milliseconds(50);
  bar.step(false);  // too soon
  EXPECT_EQ(draws(), 1u);
  now += std::chrono::milliseconds(50);
  bar.step(false);  // 100 ms after the last drawing
  EXPECT_EQ(draws(), 2u);
  // The step that came too soon was still counted, so the second drawing jumps from 1 to 3.
  EXPECT_NE(out.str().find("] 3/5"), std::string::npos);
  now += std::chrono::milliseconds(1);
  bar.step(false);
  EXPECT_EQ(draws(), 2u);
  // No time has passed since the step before, so only reaching the total can cause this drawing.
  bar.step(false);  // the last one always draws
  EXPECT_EQ(draws(), 3u);
  EXPECT_NE(out.str().find("] 5/5"), std::string::npos);
}

}  // namespace
}  // namespace qalo::invoice_tool
