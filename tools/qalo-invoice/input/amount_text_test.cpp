#include "qalo-invoice/input/amount_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace qalo::invoice_tool {
namespace {

struct text_case {
  double amount;
  std::string text;
};

TEST(AmountText, PlainDecimalWithUpToFifteenDigits) {
  const double inf = std::numeric_limits<double>::infinity();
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

}  // namespace
}  // namespace qalo::invoice_tool
