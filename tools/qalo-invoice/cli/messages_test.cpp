/*
 * Checks visible_text() row by row against the kinds of bytes it keeps or spells out, and
 * quoted_value() once.
 */
#include "qalo-invoice/cli/messages.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

TEST(VisibleText, ShowsWhatATerminalWouldObey) {
  const struct {
    const char* what;
    // A std::string rather than a char pointer, so that the row starting with NUL can hold all
    // four of its bytes.
    std::string text;
    std::string shown;
  } cases[] = {
      {"printable, a backslash and quotes", R"(C:\x 'a' "b")", R"(C:\x 'a' "b")"},
      {"UTF-8 of two, three and four bytes", "Z\xc3\xbcrich \xe2\x82\xac \xf0\x9f\x93\x84",
       "Z\xc3\xbcrich \xe2\x82\xac \xf0\x9f\x93\x84"},
      {"an escape sequence", "\x1b[31mred", R"(\x1b[31mred)"},
      {"tab, line feed, carriage return", "a\tb\nc\r", R"(a\tb\nc\r)"},
      {"NUL, 0x01, 0x1F and DEL", std::string("\0\x01\x1f\x7f", 4), R"(\x00\x01\x1f\x7f)"},
      {"the control character U+009B", "a\xc2\x9b" "b", R"(a\xc2\x9bb)"},
      {"a byte that starts nothing", "caf\xe9", R"(caf\xe9)"},
      {"a lone continuation byte", "\x80x", R"(\x80x)"},
      {"an overlong form", "\xc0\xaf \xe0\x80\xaf", R"(\xc0\xaf \xe0\x80\xaf)"},
      {"a surrogate", "\xed\xa0\x80", R"(\xed\xa0\x80)"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", R"(\xf4\x90\x80\x80)"},
      {"cut off at the end", "ab\xe2\x82", R"(ab\xe2\x82)"},
  };
  for (const auto& c : cases) EXPECT_EQ(visible_text(c.text), c.shown) << c.what;
  // The literal is split because a hex escape takes every hex digit that follows: "\x1bb" would be
  // read as one escape, not as 0x1B and a "b".
  EXPECT_EQ(quoted_value("a\x1b" "b"), R"('a\x1bb')");
}

}  // namespace
}  // namespace qalo::invoice_tool
