/*
 * Converts between pence, decimal texts and scaled whole numbers, and rounds products, all in
 * integers so that no binary fraction can shift a penny. scaled_decimal relies on is_plain_decimal
 * to rule out signs, spaces and stray points before it reads digits.
 */
#include "einvoice/decimal_text.h"

#include <algorithm>
#include <cstdint>

namespace qalo::invoice_tool::einvoice {

std::string pence_text(std::int64_t pence) {
  // The magnitude as unsigned, so that the most negative value has one too.
  std::uint64_t magnitude = pence < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(pence)
                                      : static_cast<std::uint64_t>(pence);
  // Digits are collected from the last to the first and padded to three, so that one stands before
  // the point: -5 gives "5", then "500", reversed "005", then "0.05" and "-0.05".
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  while (digits.size() < 3) digits.push_back('0');
  std::reverse(digits.begin(), digits.end());
  digits.insert(digits.size() - 2, 1, '.');
  if (pence < 0) digits.insert(digits.begin(), '-');
  return digits;
}

bool is_plain_decimal(std::string_view text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  while (i < text.size() && digit(text[i])) ++i;
  if (i == 0) return false;
  if (i == text.size()) return true;
  if (text[i] != '.') return false;
  std::size_t fraction = ++i;
  while (i < text.size() && digit(text[i])) ++i;
  return i > fraction && i == text.size();
}

std::optional<std::int64_t> scaled_decimal(std::string_view text, int places) {
  if (!is_plain_decimal(text)) return std::nullopt;
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (fraction.size() > static_cast<std::size_t>(places)) return std::nullopt;
  constexpr std::int64_t limit = 1000000000000000000;
  std::int64_t value = 0;
  auto push = [&](char digit) {
    // Tested before multiplying, so the value cannot overflow: at most 99999999999999999 passes,
    // and with a further 9 that stays just below the limit.
    if (value > (limit - 9) / 10) return false;
    value = value * 10 + (digit - '0');
    return true;
  };
  for (char c : whole)
    if (!push(c)) return std::nullopt;
  // Missing decimals are filled with zeros: "12.4" at 4 places goes from 12 to 124, 1240, 12400
  // and 124000.
  for (int i = 0; i < places; ++i)
    if (!push(static_cast<std::size_t>(i) < fraction.size() ? fraction[static_cast<std::size_t>(i)] : '0'))
      return std::nullopt;
  return value;
}

// The products below reach 10^36 and stay exact in 128 bits.
bool is_rounding_of(std::int64_t pence, std::int64_t a, std::int64_t b, std::int64_t divisor) {
  __int128 difference = static_cast<__int128>(pence) * divisor - static_cast<__int128>(a) * b;
  if (difference < 0) difference = -difference;
  // Doubling the difference avoids halving an odd divisor.
  return 2 * difference <= divisor;
}

std::int64_t rounded_product(std::int64_t a, std::int64_t b, std::int64_t divisor) {
  // Adds half a divisor before dividing, with both sides doubled to stay whole: 15 x 100000 /
  // 1000000 becomes 4000000 / 2000000 = 2.
  __int128 twice = 2 * static_cast<__int128>(a) * b + divisor;
  __int128 rounded = twice / (2 * static_cast<__int128>(divisor));
  return rounded > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(rounded);
}

}  // namespace qalo::invoice_tool::einvoice
