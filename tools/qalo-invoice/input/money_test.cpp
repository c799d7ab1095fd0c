/*
 * Pins the money and rate functions with tables of inputs and expected results, including the
 * limits where an answer changes. The parser tests compare both the reason and the value, with an
 * empty reason standing for success. The VAT test feeds parsed texts into the calculation, so it
 * covers the parsers and the rounding together. Each loop names its row in a failure, through a
 * trace or a streamed value.
 */
#include "qalo-invoice/input/money.h"

#include <gtest/gtest.h>

#include <tuple>

namespace qalo::invoice_tool {
namespace {

// An empty `error` marks a row that must parse. A refused row keeps `pence` at 0, which is what
// the loop puts in place of a missing value.
struct pence_case {
  const char* text;
  std::int64_t pence;
  const char* error;
};

// The rows sit in pairs around each limit: 12 whole digits pass and 13 do not, and leading zeros
// are left out of that count. "10.100" shows that a third decimal is refused even when it is a
// zero.
TEST(ParsePence, ReadsExactPenceOrSaysWhy) {
  const pence_case cases[] = {
      {"12.50", 1250, ""},
      {"12.5", 1250, ""},
      {"-3", -300, ""},
      {"0.05", 5, ""},
      {"-0.01", -1, ""},
      {"0", 0, ""},
      {"007.10", 710, ""},
      {"999999999999.99", 99999999999999, ""},
      {"000999999999999.99", 99999999999999, ""},
      {"1000000000000", 0, "is out of range"},
      {"10.123", 0, "has more than two decimals"},
      {"10.123456", 0, "has more than two decimals"},
      {"10.100", 0, "has more than two decimals"},
      {"12,5", 0, "is not a decimal number"},
      {"1e5", 0, "is not a decimal number"},
      {"", 0, "is not a decimal number"},
      {" 12", 0, "is not a decimal number"},
      {"12 ", 0, "is not a decimal number"},
      {"+3", 0, "is not a decimal number"},
      {".5", 0, "is not a decimal number"},
      {"5.", 0, "is not a decimal number"},
      {"-", 0, "is not a decimal number"},
      {"--1", 0, "is not a decimal number"},
      {"inf", 0, "is not a decimal number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    result<std::int64_t> r = parse_pence(c.text);
    EXPECT_EQ(r.error(), c.error);
    // value() is read only after ok(), so a refused row compares 0 with 0 and the reason above is
    // what decides it.
    EXPECT_EQ(r.ok() ? r.value() : 0, c.pence);
  }
}

// The reason comes from the parser itself, so a change to its wording that no longer reads on from
// the quoted text fails here.
TEST(MoneyRefusal, QuotesTheTextBeforeTheReason) {
  EXPECT_EQ(money_refusal("10.123", parse_pence("10.123").error()), "'10.123' has more than two decimals");
  EXPECT_EQ(money_refusal("12,5", parse_pence("12,5").error()), "'12,5' is not a decimal number");
}

// INT64_MIN is the row that needs the unsigned magnitude, as its positive counterpart does not fit
// a signed 64-bit integer. 5 and -1 check the zero put before a single digit of pence.
TEST(PenceText, AlwaysTwoDecimals) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {1250, "12.50"}, {5, "0.05"},     {-525, "-5.25"},
      {0, "0.00"},     {-1, "-0.01"},   {99999999999999, "999999999999.99"},
      {100, "1.00"},   {INT64_MIN, "-92233720368547758.08"},
  };
  for (const auto& [pence, text] : cases) EXPECT_EQ(pence_text(pence), text) << pence;
}

// Same convention as pence_case: an empty `error` means success, and refused rows hold 0.
struct rate_case {
  const char* text;
  std::int64_t basis_points;
  const char* error;
};

// The upper limit is met in two ways: "100.01" parses to 10001 and is above 10000, while "1000"
// already has too many whole digits. Both must give the same reason, as must "0" and "-5".
TEST(ParseRate, PercentWithUpToTwoDecimals) {
  const rate_case cases[] = {
      {"20", 2000, ""},
      {"5", 500, ""},
      {"17.5", 1750, ""},
      {"12.25", 1225, ""},
      {"100", 10000, ""},
      {"0.01", 1, ""},
      {"020", 2000, ""},
      {"0", 0, "is not above 0 and at most 100"},
      {"0.00", 0, "is not above 0 and at most 100"},
      {"100.01", 0, "is not above 0 and at most 100"},
      {"1000", 0, "is not above 0 and at most 100"},
      {"-5", 0, "is not above 0 and at most 100"},
      {"17.555", 0, "has more than two decimals"},
      {"20%", 0, "is not a decimal number"},
      {"", 0, "is not a decimal number"},
      {"+5", 0, "is not a decimal number"},
      {"17,5", 0, "is not a decimal number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    result<std::int64_t> r = parse_rate(c.text);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(r.ok() ? r.value() : 0, c.basis_points);
  }
}

// 1205 and 5 guard the inner zero: only a zero at the end may go, so the results are "12.05" and
// "0.05", not "12.5" and "0.5".
TEST(RateText, DropsTrailingZeros) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {2000, "20"}, {1750, "17.5"}, {1225, "12.25"}, {5, "0.05"}, {10000, "100"}, {1205, "12.05"},
  };
  for (const auto& [bp, text] : cases) EXPECT_EQ(rate_text(bp), text) << bp;
}

// Subtotal and rate are texts, so that a row goes through parse_pence() and parse_rate() before
// the sum. `vat` is in pence.
struct vat_case {
  const char* subtotal;
  const char* rate;
  std::int64_t vat;
};

// Computed from the typed texts, as the tool does; the expected pence are
// worked out by hand.
TEST(VatFromRate, RoundsHalfAPennyAwayFromZero) {
  // Rows on either side of the half penny matter most: 10 pence at 500 gives 5000 + 5000 over
  // 10000, which is 1, while 9 pence gives 9500 over 10000, which is 0. The rows near the largest
  // amount check that the product still fits.
  const vat_case cases[] = {
      {"0.05", "10", 1},         // 0.005
      {"0.04", "10", 0},         // 0.004: rounds to nothing
      {"10.10", "17.5", 177},    // 1.7675
      {"-10.10", "17.5", -177},  // -1.7675
      {"-0.05", "10", -1},       // -0.005
      {"100", "20", 2000},
      {"0.10", "5", 1},           // 0.005
      {"0.09", "5", 0},           // 0.0045
      {"1234.56", "20", 24691},  // 246.912
      {"0.01", "0.01", 0},
      {"999999999999.99", "100", 99999999999999},
      {"999999999999.99", "17.5", 17500000000000},  // 174999999999.998250
      {"12.34", "12.25", 151},                        // 1.51165
      {"2.00", "12.25", 25},                          // 0.245
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.subtotal) + " at " + c.rate);
    result<std::int64_t> subtotal = parse_pence(c.subtotal);
    result<std::int64_t> rate = parse_rate(c.rate);
    // ASSERT rather than EXPECT, because the value() calls below need both parses to have
    // succeeded.
    ASSERT_EQ(subtotal.error(), "");
    ASSERT_EQ(rate.error(), "");
    EXPECT_EQ(vat_from_rate(subtotal.value(), rate.value()), c.vat);
  }
}

// 1 on 3 has no whole rate, 101 on 100 comes to 10100 and is above the limit, and 1 on 10000 is
// the smallest rate allowed. Zero subtotals must return before the division.
TEST(RateOf, OnlyAnExactRateOfTwoDecimals) {
  struct {
    std::int64_t subtotal, vat;
    std::optional<std::int64_t> rate;
  } cases[] = {
      {10000, 2000, 2000},       {1010, 177, std::nullopt}, {-10000, -2000, 2000},
      {10000, -2000, std::nullopt}, {0, 0, std::nullopt},   {0, 100, std::nullopt},
      {10000, 0, std::nullopt},  {10000, 1750, 1750},       {3, 1, std::nullopt},
      {10000, 1, 1},             {100, 101, std::nullopt},  {100, 100, 10000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rate_of(c.subtotal, c.vat), c.rate) << c.subtotal << " " << c.vat;
  }
}

// The columns are text, decimals, most whole digits, value and reason. "0001234" passes with four
// whole digits because its leading zeros are not counted, and "100" fails with two.
TEST(ParseScaled, DecimalsAsAsked) {
  const std::tuple<const char*, std::size_t, std::size_t, std::int64_t, const char*> cases[] = {
      {"12.4", 4, 12, 124000, ""},
      {"-0.5", 2, 2, -50, ""},
      {"0.0001", 4, 9, 1, ""},
      {"999999999.9999", 4, 9, 9999999999999, ""},
      {"0001234", 4, 4, 12340000, ""},
      {"1.23456", 4, 9, 0, "has more than 4 decimals"},
      {"2.505", 2, 2, 0, "has more than 2 decimals"},
      {"100", 2, 2, 0, "is out of range"},
      {"1e2", 4, 9, 0, "is not a decimal number"},
      {"12,4", 4, 9, 0, "is not a decimal number"},
  };
  for (const auto& [text, decimals, whole, value, error] : cases) {
    SCOPED_TRACE(text);
    result<std::int64_t> r = parse_scaled(text, decimals, whole);
    EXPECT_EQ(r.error(), error);
    EXPECT_EQ(r.ok() ? r.value() : 0, value);
  }
}

// The 0 row takes the longest way round: it is padded to "00000", split into "0" and "0000", and
// loses its whole fraction and with it the point.
TEST(ScaledText, NoTrailingZeros) {
  const std::tuple<std::int64_t, std::size_t, const char*> cases[] = {
      {140000, 4, "14"}, {124000, 4, "12.4"}, {1, 4, "0.0001"}, {-50, 2, "-0.5"}, {0, 4, "0"}, {12345, 4, "1.2345"},
  };
  for (const auto& [value, decimals, text] : cases) EXPECT_EQ(scaled_text(value, decimals), text) << value;
}

}  // namespace
}  // namespace qalo::invoice_tool
