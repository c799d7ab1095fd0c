#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// The amounts of one invoice in pence, and the VAT rate in basis points
// when it was given (--vat-rate) or can be shown (see rate_of()).
struct invoice_amounts {
  std::int64_t subtotal_pence = 0;
  std::int64_t vat_pence = 0;
  std::optional<std::int64_t> rate_basis_points;
};

// Amounts are held as whole pence so that sums and VAT are exact. The
// largest amount accepted is 999999999999.99 (12 whole digits), which keeps
// every product below inside 64 bits and every amount exact as a
// double when it is handed to the invoice library.
constexpr std::int64_t max_pence = 99999999999999;

// Reads an amount of money strictly and independently of any locale: an
// optional '-', one or more digits, and optionally '.' with one or two
// digits ("12.50", "-3", "0.5"). Everything the tool refused before stays
// refused with the same reason ("12,5", "1e", "", " 12", "+3", ".5", "5.");
// "10.123" has more than two decimals; more than 12 whole digits (leading
// zeros aside) is out of range. The amount in pence, or the reason, worded
// to follow the quoted text ("is not a decimal number", "has more than two
// decimals", "is out of range"); money_refusal() builds the whole line.
result<std::int64_t> parse_pence(std::string_view text);

// "'<text>' <reason>", e.g. "'10.123' has more than two decimals".
std::string money_refusal(std::string_view text, const std::string& reason);

// Reads a signed decimal of at most `decimals` decimals and `max_whole_digits`
// whole digits (leading zeros aside) by the grammar of parse_pence(), scaled
// by 10^decimals: "12.4" at 4 decimals is 124000, "-0.5" at 2 is -50. The
// reasons: "is not a decimal number", "has more than N decimals" (N in
// digits, e.g. "has more than 4 decimals"), "is out of range". `decimals` is
// at most 4 and `max_whole_digits` at most 12, so the value fits 64 bits.
result<std::int64_t> parse_scaled(std::string_view text, std::size_t decimals, std::size_t max_whole_digits);

// A value scaled by 10^decimals as a decimal without trailing zeros in its
// fraction: 140000 at 4 decimals -> "14", 124000 -> "12.4", 1 -> "0.0001",
// -50 at 2 -> "-0.5".
std::string scaled_text(std::int64_t value, std::size_t decimals);

// Pence as text with exactly two decimals: 1250 -> "12.50", 5 -> "0.05",
// -525 -> "-5.25", 0 -> "0.00".
std::string pence_text(std::int64_t pence);

// A VAT rate in hundredths of a percent (basis points): 20% is 2000, 17.5%
// is 1750.

// Reads a VAT rate given in percent: digits, optionally '.' with one or two
// digits ("20", "5", "17.5", "12.25"), above 0 and at most 100. A sign, a
// third decimal or any other text is refused. The rate in basis points, or
// the reason as for parse_pence(), or "is not above 0 and at most 100".
result<std::int64_t> parse_rate(std::string_view text);

// The rate as people write it: 2000 -> "20", 1750 -> "17.5", 1225 ->
// "12.25", 5 -> "0.05".
std::string rate_text(std::int64_t basis_points);

// VAT on `subtotal_pence` at `basis_points`, rounded to the penny half away
// from zero, in integer arithmetic: 5 at 1000 -> 1 (0.05 at 10% is 0.005),
// 1010 at 1750 -> 177, -1010 at 1750 -> -177. Inputs are within max_pence
// and 0..10000, so the product never overflows.
std::int64_t vat_from_rate(std::int64_t subtotal_pence, std::int64_t basis_points);

// The rate to show beside a VAT given as an amount: the rate when
// vat / subtotal is exactly a rate of at most two decimals above 0 and at
// most 100 (2000 for 100.00 and 20.00), nothing otherwise (10.10 and 1.77,
// a zero subtotal, opposite signs).
std::optional<std::int64_t> rate_of(std::int64_t subtotal_pence, std::int64_t vat_pence);

}  // namespace qalo::invoice_tool
