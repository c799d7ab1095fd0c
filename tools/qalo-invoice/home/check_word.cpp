/*
 * Ends a line with the CRC-32 of its content and, on reading, checks that word and takes it off;
 * both ways use one checksum text.
 */
#include "qalo-invoice/home/check_word.h"

#include <cstdint>
#include <zlib.h>

#include "qalo-invoice/cli/messages.h"

namespace qalo::invoice_tool {
namespace {

constexpr std::size_t hex_length = 8;

std::string crc_text(std::string_view content) {
  const auto* bytes = reinterpret_cast<const Bytef*>(content.data());
  const auto crc = static_cast<std::uint32_t>(crc32_z(crc32_z(0, Z_NULL, 0), bytes, content.size()));
  constexpr char digits[] = "0123456789abcdef";
  std::string text(hex_length, '0');
  // The highest digit comes first: the shift is 28 bits at i = 0 and 0 at i = 7, and leading zeros
  // stay.
  for (std::size_t i = 0; i < hex_length; ++i) text[i] = digits[(crc >> (4 * (hex_length - 1 - i))) & 0x0F];
  return text;
}

}  // namespace

std::string with_check_word(std::string_view content) {
  return std::string(content) + " " + std::string(check_word_mark) + crc_text(content);
}

result<std::string> line_content(const std::string& line) {
  // The first mark counts: a second one after it fails the length or digit test below.
  const std::size_t mark = line.find(check_word_mark);
  if (mark == std::string::npos) return line;
  const std::size_t digits = mark + check_word_mark.size();
  const bool formed = mark > 0 && line[mark - 1] == ' ' && line.size() == digits + hex_length &&
                      line.find_first_not_of("0123456789abcdef", digits) == std::string::npos;
  if (!formed) {
    const std::size_t blank = line.rfind(' ', mark);
    const std::size_t start = blank == std::string::npos ? 0 : blank + 1;
    const std::size_t end = line.find(' ', mark);
    const std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return failed{"its check word is damaged: " + visible_text(word) + " (%# and 8 lower-case hex digits, the line's last word)"};
  }
  // Just one blank is taken off, so a second blank before the word stays in the content and
  // changes its checksum.
  const std::string_view content = std::string_view(line).substr(0, mark - 1);
  if (crc_text(content) != line.substr(digits)) return failed{"its check word does not match its content"};
  return std::string(content);
}

}  // namespace qalo::invoice_tool
