/*
 * Measures text by a table of glyph advances and wraps it into the line slots of a template block.
 * fit_block() calls wrap_text() for each item at ever smaller sizes until the lines fit;
 * wrap_text() packs whole words and hands a word wider than a line to break_word(). Widths are in
 * thousandths of an em, so shrinking the text is expressed as a wider line and the advances
 * themselves stay the same.
 */
#include "qalo-invoice/page/text_fit.h"

#include <cstdint>

namespace qalo::invoice_tool {
namespace {

// Advances of DejaVu Sans Bold for ' ' to '~', in thousandths of an em,
// rounded up.
constexpr short ascii_widths[95] = {
    348, 457, 521, 838, 696, 1002, 872, 306, 457, 457, 523, 838, 380, 415, 380, 365,   //  !"#$%&'()*+,-./
    696, 696, 696, 696, 696, 696, 696, 696, 696, 696, 400, 400, 838, 838, 838, 580,    // 0-9 :;<=>?
    1000, 774, 762, 734, 830, 683, 683, 821, 837, 372, 372, 775, 637, 995, 837, 850,  // @A-O
    733, 850, 770, 720, 682, 812, 774, 1103, 771, 724, 725, 457, 365, 457, 838, 500,  // P-Z [\]^_
    500, 675, 716, 593, 716, 678, 435, 716, 712, 343, 343, 665, 343, 1042, 712, 687,  // `a-o
    716, 716, 493, 595, 478, 712, 652, 924, 645, 652, 582, 712, 365, 712, 838,        // p-z {|}~
};
constexpr long widest = 1103;
constexpr long wide_east_asian = 1200;

bool is_wide(std::uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Length of the UTF-8 sequence at `pos` and its code point; a byte that
// does not start a whole sequence is one character of its own.
std::size_t next_character(std::string_view text, std::size_t pos, std::uint32_t& code) {
  auto byte = static_cast<unsigned char>(text[pos]);
  std::size_t length = byte < 0x80 ? 1 : (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3
                                       : (byte & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || pos + length > text.size()) {
    code = 0xFFFD;
    return 1;
  }
  // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. E6 9D B1 thus gives 6, then 0x19D, then 0x6771.
  code = length == 1 ? byte : byte & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    auto next = static_cast<unsigned char>(text[pos + k]);
    // Only the lead byte is consumed here, so the byte that broke the sequence is read again as a
    // possible start of its own.
    if ((next & 0xC0) != 0x80) {
      code = 0xFFFD;
      return 1;
    }
    code = (code << 6) | (next & 0x3F);
  }
  return length;
}

long character_width(std::uint32_t code) {
  if (code >= 0x20 && code <= 0x7E) return ascii_widths[code - 0x20];
  return is_wide(code) ? wide_east_asian : widest;
}

// Breaks a word that is wider than a line between its characters, going on
// from `line` (the line so far, `used` wide); what is left of the word stays
// in `line` so that more words may follow it.
void break_word(std::string_view word, long width, std::string& line, long used, std::vector<std::string>& lines) {
  for (std::size_t pos = 0; pos < word.size();) {
    std::uint32_t code;
    std::size_t length = next_character(word, pos, code);
    long w = character_width(code);
    // The empty-line test lets a character wider than the whole line stand alone; without it an
    // empty line would be pushed first.
    if (!line.empty() && used + w > width) {
      lines.push_back(line);
      line.clear();
      used = 0;
    }
    line.append(word.substr(pos, length));
    used += w;
    pos += length;
  }
}

}  // namespace

long text_width(std::string_view text) {
  long total = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::uint32_t code;
    pos += next_character(text, pos, code);
    total += character_width(code);
  }
  return total;
}

std::vector<std::string> wrap_text(std::string_view text, long width) {
  std::vector<std::string> lines;
  std::string line;
  const long space = ascii_widths[0];
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    // After the last word this lies past the end of the text, which ends the loop before `pos` is
    // used again.
    pos = end + 1;
    if (word.empty()) continue;
    long word_width = text_width(word);
    if (!line.empty() && text_width(line) + space + word_width <= width) {
      line += ' ';
      line.append(word);
      continue;
    }
    if (word_width <= width) {
      if (!line.empty()) lines.push_back(line);
      line = std::string(word);
      continue;
    }
    // Too long for any line: it starts beside what the line holds.
    long used = 0;
    if (!line.empty()) {
      used = text_width(line) + space;
      line += ' ';
      // With no room after the blank, the blank is taken off again so that the finished line does
      // not end in one.
      if (used >= width) {
        line.pop_back();
        lines.push_back(line);
        line.clear();
        used = 0;
      }
    }
    break_word(word, width, line, used, lines);
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

result<block_fit> fit_block(const std::vector<block_item>& items, const block_layout& layout) {
  // Both sizes must be above zero, as they divide the width. A 10 mm line holds 100 * 1000 / 10 =
  // 10000 at 1 mm and 14285 at 0.7 mm; rounding down never overstates the room.
  for (int size = layout.size_tenths; size >= layout.floor_tenths; --size) {
    long width = static_cast<long>(layout.width_tenths) * 1000 / size;
    std::vector<std::string> lines;
    for (const auto& item : items) {
      for (auto& l : wrap_text(item.text, width)) lines.push_back(std::move(l));
    }
    if (lines.size() <= layout.lines) return block_fit{std::move(lines), size};
  }
  long width = static_cast<long>(layout.width_tenths) * 1000 / layout.floor_tenths;
  const block_item* longest = nullptr;
  std::size_t most = 0;
  for (const auto& item : items) {
    std::size_t n = wrap_text(item.text, width).size();
    // On a tie the earlier item stays the one named.
    if (longest == nullptr || n > most) {
      longest = &item;
      most = n;
    }
  }
  // Tenths become millimetres with a decimal only where needed: 1105 gives "110.5", 1000 gives
  // "100".
  std::string mm = std::to_string(layout.width_tenths / 10);
  if (layout.width_tenths % 10 != 0) mm += "." + std::to_string(layout.width_tenths % 10);
  return failed{(longest != nullptr ? longest->field : std::string(layout.name)) + ": too long to fit the " +
                std::string(layout.name) + " (" + std::to_string(layout.lines) +
                (layout.lines == 1 ? " line of " : " lines of ") + mm + " mm)"};
}

}  // namespace qalo::invoice_tool
