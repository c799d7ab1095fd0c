#pragma once
#include <cstdint>
#include <string>

namespace qalo::invoice_tool {

// An amount for people to read: plain decimal notation (never scientific)
// with up to 15 significant digits and no trailing zeros, the way the
// invoice shows it, so a sum such as 1234.56 + 0.1 reads "1234.66".
// Examples: 1000000 -> "1000000", 0.0000001 -> "0.0000001", -5.25 ->
// "-5.25", 0 -> "0". NaN and infinities are "nan", "inf" and "-inf".
std::string amount_text(double amount);

// Money as UK readers expect it on an invoice: a pound sign, thousands
// separated by commas and exactly two decimals; a negative amount (a
// credit) has its minus before the sign. 123456 -> "£1,234.56", 5 ->
// "£0.05", -99999999999999 -> "-£999,999,999,999.99".
std::string money_text(std::int64_t pence);

// A unit price given in ten-thousandths of a pound, shown as money_text()
// does but keeping the third and fourth decimals when they are not zero:
// 124000 -> "£12.40", 1234 -> "£0.1234", 124050 -> "£12.405".
std::string unit_price_text(std::int64_t ten_thousandths);

}  // namespace qalo::invoice_tool
