#include "einvoice/decimal_text.h"

#include <algorithm>

namespace qalo::invoice_tool::einvoice {

std::string pence_text(std::int64_t pence) {
  // The magnitude as unsigned, so that the most negative value has one too.
  std::uint64_t magnitude = pence < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(pence)
                                      : static_cast<std::uint64_t>(pence);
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

}  // namespace qalo::invoice_tool::einvoice
