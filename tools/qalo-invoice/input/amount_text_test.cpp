/*
 * Checks the three amount formatters against tables of exact expected texts, each table run by one
 * loop. The cases sit at the edges: zero, negative values, the step to a first comma, rounding at
 * fifteen digits and values that are not finite.
 */
#include "qalo-invoice/input/amount_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace qalo::invoice_tool {
namespace {

struct text_case {
  double amount;
  std::string text;
};

TEST(AmountText, PlainDecimalWithUpToFifteenDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  // 123456789012345678 has more than fifteen digits, so the rest is rounded away and filled with
  // zeros. The sum 1234.56 + 0.1 shows that binary rounding noise stays out of the text.
  const text_case cases[] = {
      {12.5, "12.5"},
      {100, "100"},
      {1234.56, "1234.56"},
      {0.1, "0.1"},
      {1234.56 + 0.1, "1234.66"},
      {1000000, "1000000"},
      {1234567.891, "1234567.891"},
      {99.999999, "99.999999"},
      {-5.25, "-5.25"},
      {0, "0"},
      {0.0000001, "0.0000001"},
      {0.00012, "0.00012"},
      {1e20, "100000000000000000000"},
      {123456789012345678.0, "123456789012346000"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {inf, "inf"},
      {-inf, "-inf"},
  };
  for (const text_case& c : cases) EXPECT_EQ(amount_text(c.amount), c.text) << c.text;
}

// Money on the page: pound sign, commas every three digits, two decimals;
// a unit price keeps a third and fourth decimal only when it has them.
TEST(MoneyText, GroupedPoundsAndPence) {
  // The pound sign stands in a literal of its own because a hex escape takes in every hex digit
  // after it: "\xA35" would be read as one escape.
  const std::pair<std::int64_t, const char*> money[] = {
      {0, "\xC2\xA3" "0.00"},
      {5, "\xC2\xA3" "0.05"},
      {99999, "\xC2\xA3" "999.99"},
      {100000, "\xC2\xA3" "1,000.00"},
      {116056, "\xC2\xA3" "1,160.56"},
      {123456789, "\xC2\xA3" "1,234,567.89"},
      {-525, "-\xC2\xA3" "5.25"},
      {99999999999999, "\xC2\xA3" "999,999,999,999.99"},
      {-99999999999999, "-\xC2\xA3" "999,999,999,999.99"},
  };
  for (const auto& [pence, text] : money) EXPECT_EQ(money_text(pence), text) << pence;

  const std::pair<std::int64_t, const char*> prices[] = {
      {124000, "\xC2\xA3" "12.40"},
      {1234, "\xC2\xA3" "0.1234"},
      {124050, "\xC2\xA3" "12.405"},
      {1, "\xC2\xA3" "0.0001"},
      {0, "\xC2\xA3" "0.00"},
      {12345678900, "\xC2\xA3" "1,234,567.89"},
      {-899, "-\xC2\xA3" "0.0899"},
  };
  for (const auto& [price, text] : prices) EXPECT_EQ(unit_price_text(price), text) << price;
}

}  // namespace
}  // namespace qalo::invoice_tool
