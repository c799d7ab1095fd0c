/*
 * Checks the text of a progress line for given counts and seconds, then what a bar writes to a
 * string stream when it is enabled, cleared twice or disabled.
 */
#include "qalo-invoice/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qalo::invoice_tool {
namespace {

struct line_case {
  std::size_t done, total, failed;
  double elapsed;
  std::string line;
};

TEST(ProgressLine, CountsRateAndTimeLeft) {
  // At 5 of 10 in 2.0 s the rate is 2.5/s, so the 5 left take 2 s; at 1 of 7200 the 7199 left at
  // 0.5/s take 14398 s, shown as 3:59:58. With nothing done there is no rate, hence the dashes.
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

TEST(ProgressBar, RedrawsInPlaceAndWipesItself) {
  std::ostringstream out;
  progress_bar bar(out, true, 2);
  bar.step(false);
  std::string first = out.str();
  // Only the first 31 characters are compared, since the rate and time after them depend on the
  // clock.
  ASSERT_EQ(first.substr(0, 31), "\r[############------------] 1/2");
  bar.clear();
  std::string wiped = out.str().substr(first.size());
  EXPECT_EQ(wiped, "\r" + std::string(first.size() - 1, ' ') + "\r");
  bar.clear();
  EXPECT_EQ(out.str().size(), first.size() + wiped.size()) << "a second clear writes nothing";
}

TEST(ProgressBar, DisabledWritesNothing) {
  std::ostringstream out;
  progress_bar bar(out, false, 2);
  bar.step(true);
  bar.clear();
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace qalo::invoice_tool
