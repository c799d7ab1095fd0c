/*
 * Turns numbers into text by moving digits about in strings. amount_text() rounds a double to
 * fifteen digits and places the point itself, while money_text() and unit_price_text() stay in
 * integers and share grouped().
 */
#include "qalo-invoice/input/amount_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qalo::invoice_tool {

std::string amount_text(double amount) {
  if (std::isnan(amount)) return "nan";
  if (std::isinf(amount)) return amount < 0 ? "-inf" : "inf";

  // Fifteen significant digits as d.dddddddddddddde±x, then the point is
  // moved by hand; to_chars does not depend on the locale.
  char buffer[64];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(amount), std::chars_format::scientific, 14).ptr;
  std::string scientific(buffer, end);
  std::size_t e = scientific.find('e');
  // Skips the point: 1234.56 arrives as "1.23456000000000e+03", giving the digits "123456" and
  // exponent 3, so four digits go before the point.
  std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
  int exponent = std::atoi(scientific.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = std::signbit(amount) ? "-" : "";
  if (digits == "0") return text + "0";
  // For 0.00012 the exponent is -4, so three zeros go between the point and "12".
  if (exponent < 0) return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
  return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

namespace {

// "£" and the whole pounds of `magnitude` (in 10^-decimals pounds) with
// commas every three digits, then `decimals` decimals; the sign first.
std::string grouped(bool negative, std::uint64_t magnitude, int decimals) {
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string whole = std::to_string(magnitude / scale);
  std::string fraction = std::to_string(magnitude % scale);
  // Restores leading zeros lost by to_string(): 5 pence gives "5", which must read "05".
  fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
  for (std::size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, ",");
  return std::string(negative ? "-" : "") + "\xC2\xA3" + whole + "." + fraction;
}

std::uint64_t magnitude_of(std::int64_t value) {
  // Negated as unsigned, because the lowest int64_t has no positive counterpart.
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace

std::string money_text(std::int64_t pence) { return grouped(pence < 0, magnitude_of(pence), 2); }

std::string unit_price_text(std::int64_t ten_thousandths) {
  std::uint64_t magnitude = magnitude_of(ten_thousandths);
  int decimals = 4;
  // 124000 drops two zeros and stops at two decimals with 1240, shown as 12.40.
  while (decimals > 2 && magnitude % 10 == 0) {
    magnitude /= 10;
    --decimals;
  }
  return grouped(ten_thousandths < 0, magnitude, decimals);
}

}  // namespace qalo::invoice_tool
