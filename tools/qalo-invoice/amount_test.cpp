/*
 * Feeds parse_amount tables of texts and checks the value or the exact error, covering the
 * grammar, the range of a double and the sign of zero.
 */
#include "qalo-invoice/amount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qalo::invoice_tool {
namespace {

struct accepted_case {
  std::string text;
  double value;
};

TEST(ParseAmount, AcceptsWholeDecimalTexts) {
  const accepted_case cases[] = {
      {"12.50", 12.5}, {"-3", -3},  {"0.5", 0.5},        {"0", 0},       {"1234.56", 1234.56},
      {"0.1", 0.1},    {"007", 7},  {"-0.25", -0.25},    {"1000000", 1e6}, {"99.999999", 99.999999},
  };
  for (const accepted_case& c : cases) {
    amount_result r = parse_amount(c.text);
    EXPECT_EQ(r.error, "") << c.text;
    // An exact comparison holds because the literal and the parsed text both round to the nearest
    // double.
    EXPECT_EQ(r.value, c.value) << c.text;
  }
}

TEST(ParseAmount, NegativeZeroKeepsItsSign) {
  amount_result r = parse_amount("-0");
  ASSERT_EQ(r.error, "");
  // -0.0 == 0.0 is true, so an equality check could not see a lost sign.
  EXPECT_TRUE(std::signbit(r.value));
}

struct refused_case {
  std::string text;
  std::string error;
};

TEST(ParseAmount, RefusesAnythingElse) {
  const refused_case cases[] = {
      {"12,5", "not a decimal number"}, {"1e", "not a decimal number"},   {"1e5", "not a decimal number"},
      {"abc", "not a decimal number"},  {"", "not a decimal number"},     {" 12", "not a decimal number"},
      {"12 ", "not a decimal number"},  {"inf", "not a decimal number"},  {"nan", "not a decimal number"},
      {"-inf", "not a decimal number"}, {"+3", "not a decimal number"},   {".5", "not a decimal number"},
      {"5.", "not a decimal number"},   {"-", "not a decimal number"},    {"1.2.3", "not a decimal number"},
      {"0x10", "not a decimal number"}, {"12\n", "not a decimal number"}, {"--1", "not a decimal number"},
      {std::string("1\0", 2), "not a decimal number"},
      {"1" + std::string(400, '0'), "out of range"},
  };
  // The text with an embedded NUL has length 2, so the NUL reaches the grammar check and is
  // refused. A 1 followed by 400 zeros passes that check but is beyond a double's largest value,
  // about 1.8e308, hence the other error.
  for (const refused_case& c : cases) EXPECT_EQ(parse_amount(c.text).error, c.error) << '"' << c.text << '"';
}

}  // namespace
}  // namespace qalo::invoice_tool
