#include "qalo-invoice/amount.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace qalo::invoice_tool {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits that starts at `pos`.
std::size_t digits_at(std::string_view text, std::size_t pos) {
  std::size_t n = 0;
  while (pos + n < text.size() && is_digit(text[pos + n])) ++n;
  return n;
}

// The grammar is checked by hand: from_chars alone would take "5.", ".5",
// "1e5" and hexadecimal-looking texts in some formats.
bool is_decimal(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && text[pos] == '-') ++pos;
  std::size_t whole = digits_at(text, pos);
  if (whole == 0) return false;
  pos += whole;
  if (pos == text.size()) return true;
  if (text[pos] != '.') return false;
  ++pos;
  std::size_t fraction = digits_at(text, pos);
  return fraction > 0 && pos + fraction == text.size();
}

}  // namespace

amount_result parse_amount(std::string_view text) {
  amount_result result;
  if (!is_decimal(text)) {
    result.error = "not a decimal number";
    return result;
  }
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, result.value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(result.value))) {
    result.error = "out of range";
  } else if (ec != std::errc() || ptr != end) {
    result.error = "not a decimal number";
  }
  return result;
}

}  // namespace qalo::invoice_tool
