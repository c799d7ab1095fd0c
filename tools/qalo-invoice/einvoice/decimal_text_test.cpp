#include "einvoice/decimal_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace qalo::invoice_tool::einvoice {
namespace {

TEST(PenceText, WritesExactlyTwoDecimals) {
  const struct {
    std::int64_t pence;
    const char* text;
  } cases[] = {
      {0, "0.00"},
      {1, "0.01"},
      {10, "0.10"},
      {99, "0.99"},
      {100, "1.00"},
      {123456, "1234.56"},
      {999999999, "9999999.99"},
      {-5, "-0.05"},
      {-100, "-1.00"},
      {std::numeric_limits<std::int64_t>::max(), "92233720368547758.07"},
      {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"},
  };
  for (const auto& c : cases) EXPECT_EQ(pence_text(c.pence), c.text) << c.pence;
}

TEST(PlainDecimal, AcceptsDigitsWithAnOptionalFraction) {
  const struct {
    const char* text;
    bool plain;
  } cases[] = {
      {"20", true}, {"5", true},    {"17.5", true}, {"0.125", true}, {"0", true},
      {"", false},  {".5", false},  {"5.", false},  {"-5", false},   {"+5", false},
      {"1e2", false}, {"1.2.3", false}, {" 5", false}, {"5 ", false}, {"5,5", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_plain_decimal(c.text), c.plain) << '"' << c.text << '"';
}

}  // namespace
}  // namespace qalo::invoice_tool::einvoice
