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
  std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
  int exponent = std::atoi(scientific.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = std::signbit(amount) ? "-" : "";
  if (digits == "0") return text + "0";
  if (exponent < 0) return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
  return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace qalo::invoice_tool
