/*
 * Checks number_set by its exact ranges and by its answers about single numbers. The first test
 * inserts the same kinds of numbers in several orders and compares with expected ranges; the
 * second asks about one fixed set with a gap.
 */
#include "qalo-invoice/home/number_set.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace qalo::invoice_tool {
namespace {

using ranges = std::vector<number_set::range>;

TEST(NumberSet, KeepsRunsAsRangesWhateverTheOrder) {
  struct example {
    std::vector<std::uint64_t> inserted;
    ranges expected;
  };
  // 5, 6, 7, 9 appears in two orders with one result, since order must not show. The last example
  // puts the largest 64-bit value beside 0: they are not neighbours, though adding 1 to the
  // largest would wrap to 0.
  const std::vector<example> examples = {
      {{}, {}},
      {{5, 6, 7, 9}, {{5, 7}, {9, 9}}},
      {{9, 7, 5, 6}, {{5, 7}, {9, 9}}},
      {{5, 7, 6}, {{5, 7}}},           // fills the gap: the two ranges join
      {{5, 5, 6, 6}, {{5, 6}}},        // repeats change nothing
      {{10, 1, 3, 2, 12, 11}, {{1, 3}, {10, 12}}},
      {{std::numeric_limits<std::uint64_t>::max(), 0},
       {{0, 0}, {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max()}}},
  };
  for (const example& e : examples) {
    number_set set;
    // A std::set drops repeats, so its size is the count wanted: 5, 5, 6, 6 gives 2.
    std::set<std::uint64_t> model(e.inserted.begin(), e.inserted.end());
    for (std::uint64_t n : e.inserted) set.insert(n);
    EXPECT_EQ(set.ranges(), e.expected);
    EXPECT_EQ(set.size(), model.size());
    for (std::uint64_t n : e.inserted) EXPECT_TRUE(set.contains(n)) << n;
  }
}

TEST(NumberSet, AnswersMembershipAndTheNextNumberHeld) {
  number_set set;
  for (std::uint64_t n : {16671, 16672, 16673, 16680}) set.insert(n);
  EXPECT_FALSE(set.contains(16670));
  EXPECT_TRUE(set.contains(16672));
  EXPECT_FALSE(set.contains(16674));
  EXPECT_TRUE(set.contains(16680));
  EXPECT_EQ(set.lowest(), 16671u);
  EXPECT_EQ(set.highest(), 16680u);
  std::uint64_t found = 0;
  // Asks in turn from below the set, from inside a range, from the gap (16674 leads to 16680) and
  // from past the end.
  ASSERT_TRUE(set.next_at_or_after(16600, found));
  EXPECT_EQ(found, 16671u);
  ASSERT_TRUE(set.next_at_or_after(16672, found));
  EXPECT_EQ(found, 16672u);
  ASSERT_TRUE(set.next_at_or_after(16674, found));
  EXPECT_EQ(found, 16680u);
  EXPECT_FALSE(set.next_at_or_after(16681, found));
}

}  // namespace
}  // namespace qalo::invoice_tool
