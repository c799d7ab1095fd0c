/*
 * Checks that a text can stand as one line on an invoice, and strips a leading byte-order mark.
 * plain_text_problem() walks the text one code point at a time through decode_at() and returns at
 * the first one it refuses. The length limit is applied only after the walk, so a bad character
 * anywhere is reported ahead of excess length.
 */
#include "qalo-invoice/input/plain_text.h"

#include <cstdint>

namespace qalo::invoice_tool {
namespace {

// The code point of the UTF-8 sequence at text[i] and its length, or a
// length of 0 when the bytes there are not a valid sequence.
struct decoded {
  std::uint32_t code = 0;
  std::size_t length = 0;
};

// Needs i < text.size(), as the lead byte is read unchecked. For C3 A9 the lead gives length 2,
// the mask 0x1F leaves 3, and 3 << 6 | 0x29 is 0xE9.
decoded decode_at(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms. 0x80 to 0xBF are
  // continuation bytes and cannot lead.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5                 ? 4
                                                                           : 0;
  if (length == 0 || i + length > text.size()) return {};
  std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {};
  return {code, length};
}

bool is_noncharacter(std::uint32_t code) {
  // The mask drops the plane and the lowest bit, so one comparison catches the last two code
  // points of each plane: 0x1FFFF & 0xFFFE is 0xFFFE.
  return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

std::string hex(std::uint32_t value, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  // Filled from the right; digits of `value` beyond `digits` would be lost, so callers choose a
  // width that fits.
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value & 0xF];
  return out;
}

// "U+0085", "U+1FFFE": at least four hex digits.
std::string code_point_name(std::uint32_t code) { return "U+" + hex(code, code > 0xFFFF ? (code > 0xFFFFF ? 6 : 5) : 4); }

}  // namespace

std::string plain_text_problem(std::string_view text, std::size_t max_characters) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++characters) {
    decoded c = decode_at(text, i);
    if (c.length == 0) return "is not valid UTF-8";
    if (c.code == 0) return "holds a NUL byte";
    if (c.code < 0x20 || c.code == 0x7F) return "holds the control byte 0x" + hex(c.code, 2);
    if ((c.code >= 0x80 && c.code <= 0x9F) || c.code == 0x2028 || c.code == 0x2029) {
      return "holds the control character " + code_point_name(c.code);
    }
    if (is_noncharacter(c.code)) {
      return "holds the noncharacter " + code_point_name(c.code) + ", which an invoice's SVG cannot carry";
    }
    // Steps by bytes while the loop header counts characters, so a three-byte character adds 1 to
    // the count.
    i += c.length;
  }
  if (characters > max_characters) return "is longer than " + std::to_string(max_characters) + " characters";
  return "";
}

std::string_view without_bom(std::string_view text) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  // substr() stops at the end of the text, so one shorter than the mark just compares unequal.
  if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
  return text;
}

}  // namespace qalo::invoice_tool
