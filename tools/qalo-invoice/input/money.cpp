/*
 * Converts between decimal text and scaled integers, and does the VAT arithmetic on those
 * integers. The parsers share one path: split_decimal() checks the grammar and cuts the text into
 * sign, whole part and fraction, the parser checks the number of decimals, and scaled() builds the
 * number. The sign is kept apart until the end, which leaves -1 free to mean "too many digits".
 * Text is written back by scaled_text(), pence_text() and rate_text(), without floating point.
 */
#include "qalo-invoice/input/money.h"

#include "qalo-invoice/cli/messages.h"

namespace qalo::invoice_tool {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal text split at its point, checked against the grammar the tool
// has always accepted: [-]digits[.digits].
struct decimal {
  // Both views point into the text given to split_decimal(), which must outlive them.
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
};

// `out` may be partly filled when this returns false, so callers use it only after success. "5."
// fails on its empty fraction and ".5" on its empty whole part.
bool split_decimal(std::string_view text, decimal& out) {
  std::size_t pos = 0;
  if (pos < text.size() && text[pos] == '-') {
    out.negative = true;
    ++pos;
  }
  std::size_t start = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  out.whole = text.substr(start, pos - start);
  if (out.whole.empty()) return false;
  if (pos == text.size()) return true;
  if (text[pos] != '.') return false;
  start = ++pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  out.fraction = text.substr(start, pos - start);
  return !out.fraction.empty() && pos == text.size();
}

// The digits as a number scaled by 10^decimals (the fraction cut there), or
// -1 when the whole part has more than `max_whole_digits` significant digits.
std::int64_t scaled(const decimal& d, std::size_t decimals, std::size_t max_whole_digits) {
  // Leading zeros do not count towards the limit, but one digit is kept so that "000" still reads
  // as 0.
  std::string_view whole = d.whole;
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  if (whole.size() > max_whole_digits) return -1;
  std::int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  for (std::size_t i = 0; i < decimals; ++i) {
    // Missing decimals count as zeros: "12.4" at 4 decimals goes 12, 124, 1240, 12400, 124000.
    // Callers refuse longer fractions first, so nothing is cut silently.
    value = value * 10 + (i < d.fraction.size() ? d.fraction[i] - '0' : 0);
  }
  return value;
}

std::int64_t hundredths(const decimal& d, std::size_t max_whole_digits) { return scaled(d, 2, max_whole_digits); }

}  // namespace

result<std::int64_t> parse_pence(std::string_view text) {
  decimal d;
  if (!split_decimal(text, d)) return failed{"is not a decimal number"};
  if (d.fraction.size() > 2) return failed{"has more than two decimals"};
  // Twelve whole digits and two decimals reach exactly max_pence, so no separate upper check is
  // needed.
  std::int64_t value = hundredths(d, 12);
  if (value < 0) return failed{"is out of range"};
  return d.negative ? -value : value;
}

result<std::int64_t> parse_scaled(std::string_view text, std::size_t decimals, std::size_t max_whole_digits) {
  decimal d;
  if (!split_decimal(text, d)) return failed{"is not a decimal number"};
  if (d.fraction.size() > decimals) return failed{"has more than " + std::to_string(decimals) + " decimals"};
  std::int64_t value = scaled(d, decimals, max_whole_digits);
  if (value < 0) return failed{"is out of range"};
  return d.negative ? -value : value;
}

std::string scaled_text(std::int64_t value, std::size_t decimals) {
  // Negating as unsigned is defined even for the most negative value, whose magnitude does not fit
  // the signed type.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  // Pads until at least one digit stands before the point: 1 at 4 decimals becomes "00001", split
  // into "0" and "0001".
  if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
  std::string fraction = digits.substr(digits.size() - decimals);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string text = value < 0 ? "-" : "";
  text += digits.substr(0, digits.size() - decimals);
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

std::string money_refusal(std::string_view text, const std::string& reason) {
  return quoted_value(text) + " " + reason;
}

std::string pence_text(std::int64_t pence) {
  // Through the unsigned magnitude, so that even the most negative value
  // prints correctly.
  std::uint64_t magnitude = pence < 0 ? 0 - static_cast<std::uint64_t>(pence) : static_cast<std::uint64_t>(pence);
  std::string cents = std::to_string(magnitude % 100);
  if (cents.size() < 2) cents.insert(0, 1, '0');
  std::string text = pence < 0 ? "-" : "";
  text += std::to_string(magnitude / 100);
  text += '.';
  text += cents;
  return text;
}

result<std::int64_t> parse_rate(std::string_view text) {
  decimal d;
  if (!split_decimal(text, d)) return failed{"is not a decimal number"};
  // Tested before the decimals, so "-1.234" is refused for its range.
  if (d.negative) return failed{"is not above 0 and at most 100"};
  if (d.fraction.size() > 2) return failed{"has more than two decimals"};
  std::int64_t value = hundredths(d, 3);
  // Three whole digits are enough for 100. A longer number such as "1000" comes back as -1 and
  // gets the same refusal as 0.
  if (value <= 0 || value > 10000) return failed{"is not above 0 and at most 100"};
  return value;
}

// Expects a rate that is not negative, since the fraction's digits are built by adding to '0'. For
// 1750 the fraction is 50, and its last zero is dropped to give "17.5".
std::string rate_text(std::int64_t basis_points) {
  std::string text = std::to_string(basis_points / 100);
  std::int64_t fraction = basis_points % 100;
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

// Works on the magnitude so that a credit mirrors its invoice: 3 pence at 2000 gives (6000 + 5000)
// / 10000 = 1, and -3 gives -1.
std::int64_t vat_from_rate(std::int64_t subtotal_pence, std::int64_t basis_points) {
  std::int64_t magnitude = subtotal_pence < 0 ? -subtotal_pence : subtotal_pence;
  // VAT in pence is subtotal * bp / 10000; adding half the divisor before
  // the integer division rounds the half penny away from zero.
  std::int64_t vat = (magnitude * basis_points + 5000) / 10000;
  return subtotal_pence < 0 ? -vat : vat;
}

// The subtotal must divide exactly: 177 on 1010 gives 1770000, which leaves a remainder, so no
// rate is shown. Two negative amounts still give a positive rate, while opposite signs fall to the
// range check. Amounts within max_pence keep the product inside 64 bits.
std::optional<std::int64_t> rate_of(std::int64_t subtotal_pence, std::int64_t vat_pence) {
  if (subtotal_pence == 0) return std::nullopt;
  std::int64_t scaled = vat_pence * 10000;
  if (scaled % subtotal_pence != 0) return std::nullopt;
  std::int64_t rate = scaled / subtotal_pence;
  if (rate <= 0 || rate > 10000) return std::nullopt;
  return rate;
}

}  // namespace qalo::invoice_tool
