/*
 * Pins the exact texts and roundings of the decimal helpers at their edges: the ends of the 64-bit
 * range, the limit of 10^18, malformed decimals and ties. Each test walks a table and names the
 * failing input.
 */
#include "einvoice/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace qalo::invoice_tool::einvoice {
namespace {

// The smallest value has no positive counterpart in 64 bits, so its row fails if the magnitude is
// taken by plain negation.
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
  // The quotes show the spaces in " 5" and "5 ", which would be lost in a bare message.
  for (const auto& c : cases) EXPECT_EQ(is_plain_decimal(c.text), c.plain) << '"' << c.text << '"';
}

// 99999999999999.9999 at 4 places gives eighteen nines, the largest value accepted. "1.00001" is
// refused for its fifth decimal rather than cut short.
TEST(ScaledDecimal, HoldsUpToThePlacesAskedBelowTenToTheEighteenth) {
  const struct {
    const char* text;
    int places;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"12.4", 4, 124000},
      {"0.0875", 4, 875},
      {"3", 4, 30000},
      {"17.5", 2, 1750},
      {"1.00001", 4, std::nullopt},
      {"99999999999999.9999", 4, 999999999999999999},
      {"100000000000000", 4, std::nullopt},  // 10^18 in 10^-4
      {"-1", 4, std::nullopt},
      {"1,5", 4, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(scaled_decimal(c.text, c.places), c.value) << c.text;
}

// In the tie row 890 x 50000 / 1000000 is 44.5, so 45 is the rounded result but 44 passes the
// check as well; at 44.95 only 45 does.
TEST(RoundedProduct, RoundsToTheNearestAndATieEitherWayPassesTheCheck) {
  const struct {
    std::int64_t a, b, divisor;
    std::int64_t rounded;  // a tie upwards
    std::int64_t other;    // the other pence of a tie, or a value that is not a rounding
    bool other_passes;
  } cases[] = {
      {899, 50000, 1000000, 45, 44, false},   // 44.95
      {890, 50000, 1000000, 45, 44, true},    // 44.5, a tie
      {15, 100000, 1000000, 2, 1, true},      // 1.5
      {1, 1, 3, 0, 1, false},                 // one third
      {INT64_MAX, 1000000, 1000000, INT64_MAX, INT64_MAX - 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rounded_product(c.a, c.b, c.divisor), c.rounded) << c.a;
    // Ties the two functions together: what rounded_product gives must pass is_rounding_of.
    EXPECT_TRUE(is_rounding_of(c.rounded, c.a, c.b, c.divisor)) << c.a;
    EXPECT_EQ(is_rounding_of(c.other, c.a, c.b, c.divisor), c.other_passes) << c.a;
  }
  // The product is far beyond 64 bits and must be held at the maximum, not wrap round.
  EXPECT_EQ(rounded_product(INT64_MAX, INT64_MAX, 1), INT64_MAX);
}

}  // namespace
}  // namespace qalo::invoice_tool::einvoice
