/*
 * Checks the text filter against code points encoded by a separate helper, so that the decoder is
 * not tested with its own arithmetic. One test goes through the noncharacters as a whole, one
 * fixes which fault is named and in what words, and one fixes that length means characters. The
 * last covers the byte-order mark.
 */
#include "qalo-invoice/input/plain_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qalo::invoice_tool {
namespace {

// The UTF-8 bytes of one code point, written out by hand.
std::string utf8(std::uint32_t code) {
  // Encodes without checking its argument, so passing a surrogate would yield bytes that are not
  // UTF-8. 0xFDD0 becomes EF B7 90.
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

std::string noncharacter(const std::string& name) {
  return "holds the noncharacter " + name + ", which an invoice's SVG cannot carry";
}

// All 66 noncharacters, each named as it is written.
TEST(PlainText, EveryNoncharacterIsRefused) {
  std::vector<std::uint32_t> refused;
  for (std::uint32_t code = 0xFDD0; code <= 0xFDEF; ++code) refused.push_back(code);
  // 17 planes with two each make 34, and the 32 from the range above bring the total to 66.
  for (std::uint32_t plane = 0; plane <= 0x10; ++plane) {
    refused.push_back((plane << 16) | 0xFFFE);
    refused.push_back((plane << 16) | 0xFFFF);
  }
  ASSERT_EQ(refused.size(), 66u);
  for (std::uint32_t code : refused) {
    char name[16];
    // %04X pads to four digits and grows to five or six when needed, the same widths the checked
    // message uses.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    SCOPED_TRACE(name);
    // Letters on both sides show that the character is found in the middle of a text, not only
    // when it stands alone.
    EXPECT_EQ(plain_text_problem("a" + utf8(code) + "b", 200), noncharacter(name));
  }
}

// An empty `reason` marks a text that must be accepted.
struct text_case {
  std::string text;
  std::string reason;
};

TEST(PlainText, TheFirstFaultIsNamed) {
  // The NUL row passes its length, since a plain literal would end at the NUL. The last two rows
  // hold two faults each, and the one nearer the start must be named.
  const text_case cases[] = {
      {"Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC", ""},
      // The neighbours of the noncharacters, and the private use area.
      {utf8(0xFDCF) + utf8(0xFDF0) + utf8(0xFFFD) + utf8(0x1FFFD) + utf8(0xE000) + utf8(0x10FFFD), ""},
      {std::string("a\0b", 3), "holds a NUL byte"},
      {"a\tb", "holds the control byte 0x09"},
      {"a\nb", "holds the control byte 0x0A"},
      {"a\rb", "holds the control byte 0x0D"},
      {"a\x7F", "holds the control byte 0x7F"},
      {utf8(0x80), "holds the control character U+0080"},
      {utf8(0x9F), "holds the control character U+009F"},
      {utf8(0x2028), "holds the control character U+2028"},
      {utf8(0x2029), "holds the control character U+2029"},
      {"\xC3", "is not valid UTF-8"},
      {"\xC0\xAF", "is not valid UTF-8"},          // overlong '/'
      {"\xED\xA0\x80", "is not valid UTF-8"},      // a surrogate, which XML cannot carry either
      {"\xF4\x90\x80\x80", "is not valid UTF-8"},  // past U+10FFFF
      {"\xFF", "is not valid UTF-8"},
      {"\x01" + utf8(0xFDD0), "holds the control byte 0x01"},
      {utf8(0xFFFE) + "\xC3", noncharacter("U+FFFE")},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plain_text_problem(c.text, 200), c.reason);
  }
}

TEST(PlainText, LengthIsCountedInCharacters) {
  std::string cjk;
  // A limit of 64 passes here only if characters are counted; a count of bytes would see 192 and
  // refuse.
  for (int i = 0; i < 64; ++i) cjk += "\xE6\x9D\xB1";  // 192 bytes, 64 characters
  EXPECT_EQ(plain_text_problem(cjk, 64), "");
  EXPECT_EQ(plain_text_problem(cjk + "x", 64), "is longer than 64 characters");
  EXPECT_EQ(plain_text_problem(std::string(64, 'x'), 64), "");
  EXPECT_EQ(plain_text_problem("", 0), "");
  EXPECT_EQ(plain_text_problem(utf8(0x1F600), 1), "");
}

TEST(WithoutBom, OnlyAtTheStart) {
  // Only a complete mark at the very start goes. The same bytes later on, or just the first two of
  // them, must come through unchanged.
  EXPECT_EQ(without_bom("\xEF\xBB\xBFkey = v"), "key = v");
  EXPECT_EQ(without_bom("key\xEF\xBB\xBF"), "key\xEF\xBB\xBF");
  EXPECT_EQ(without_bom("\xEF\xBB"), "\xEF\xBB");
  EXPECT_EQ(without_bom(""), "");
}

}  // namespace
}  // namespace qalo::invoice_tool
