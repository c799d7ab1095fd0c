/*
 * Pins down the width table, the wrapping rules and the shrinking of blocks with small tables of
 * cases. Most texts are runs of 'W', 1103 wide each, so the expected breaks can be worked out by
 * hand. The refusal messages are compared word for word.
 */
#include "qalo-invoice/page/text_fit.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

TEST(TextWidth, ConservativeAdvancesPerCharacter) {
  const std::pair<const char*, long> cases[] = {
      {"", 0},
      {"W", 1103},
      {"WW", 2206},
      {"i", 343},
      {"Ab c", 774 + 716 + 348 + 593},
      {"\xC3\xA9", 1103},          // e acute: as wide as W
      {"\xE6\x9D\xB1", 1200},      // a CJK ideograph: two columns
      {"\xEF\xBC\xA1", 1200},      // fullwidth A
      {"\xF0\xA0\x80\x80", 1200},  // CJK extension B
      {"\xFF", 1103},              // not UTF-8
      {"\xE6\x9D", 2206},          // a cut sequence: each byte on its own
  };
  for (const auto& [text, width] : cases) EXPECT_EQ(text_width(text), width) << text;
}

TEST(TextWidth, WIsTheWidestPrintableAscii) {
  for (char c = ' '; c <= '~'; ++c) EXPECT_LE(text_width(std::string(1, c)), text_width("W")) << c;
}

TEST(WrapText, BreaksAtBlanksAndInsideLongWords) {
  struct {
    const char* text;
    long width;
    // Widths sit on the boundary: two WWW and a blank take 6966, which fits exactly, and one less
    // splits them. In "ab WWWWW" the line holds 1391 + 348 + 1103 = 2842 of 3309, so one W goes
    // beside "ab".
    std::vector<std::string> lines;
  } cases[] = {
      {"", 5000, {}},
      {"   ", 5000, {}},
      {"WWW WWW", 3 * 1103 * 2 + 348, {"WWW WWW"}},
      {"WWW WWW", 3 * 1103 * 2 + 347, {"WWW", "WWW"}},
      {"WW   WW", 10000, {"WW WW"}},
      {"WWWWWWW", 3 * 1103, {"WWW", "WWW", "W"}},
      {"WWWWWWW ab", 3 * 1103, {"WWW", "WWW", "W ab"}},
      {"ab WWWWW", 3 * 1103, {"ab W", "WWW", "W"}},
      {"WWW WWWW", 3 * 1103, {"WWW", "WWW", "W"}},  // no room left beside it
      {"\xE6\x9D\xB1\xE6\x9D\xB1\xE6\x9D\xB1", 2400, {"\xE6\x9D\xB1\xE6\x9D\xB1", "\xE6\x9D\xB1"}},
      {"W", 10, {"W"}},  // a character wider than the line still takes one
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_text(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

TEST(FitBlock, PacksItemsWithoutGapsAndShrinksToTheFloor) {
  // 10 mm at 1 mm: 10 000 thousandths of an em, 9 W; at 0.5 mm, 18 W.
  const block_layout layout{"test block", 100, 2, 10, 5};
  // Twelve W take 13236. With a second item they need three lines at sizes 10, 9 and 8, where a
  // line holds at most 12500; size 7 gives 14285 and the twelve fit on one line.
  struct {
    std::vector<block_item> items;
    std::vector<std::string> lines;
    int size;
  } cases[] = {
      {{{"a", "WWW"}, {"b", ""}, {"c", "WW"}}, {"WWW", "WW"}, 10},
      {{{"a", ""}, {"b", ""}}, {}, 10},
      {{{"a", std::string(12, 'W')}}, {std::string(9, 'W'), "WWW"}, 10},
      {{{"a", std::string(12, 'W')}, {"b", "W"}}, {std::string(12, 'W'), "W"}, 7},
      {{{"a", std::string(36, 'W')}}, {std::string(18, 'W'), std::string(18, 'W')}, 5},
  };
  for (const auto& c : cases) {
    result<block_fit> fit = fit_block(c.items, layout);
    ASSERT_EQ(fit.error(), "");
    EXPECT_EQ(fit.value().lines, c.lines);
    EXPECT_EQ(fit.value().size_tenths, c.size);
  }
}

TEST(FitBlock, RefusesNamingTheLongestFieldAndTheLimit) {
  // At the floor a line is 221000 wide and holds 200 W, so cli_addr1 alone would fit in two lines.
  // The three items together need four, and the one with the most lines is named.
  const block_layout layout{"client details", 1105, 2, 10, 5};
  result<block_fit> fit =
      fit_block({{"client_ref", "W"}, {"cli_addr1", std::string(400, 'W')}, {"cli_addr2", "W"}}, layout);
  EXPECT_EQ(fit.error(), "cli_addr1: too long to fit the client details (2 lines of 110.5 mm)");
  EXPECT_FALSE(fit.ok());
  const block_layout whole{"description", 1000, 1, 10, 5};
  EXPECT_EQ(fit_block({{"concept", std::string(200, 'W')}}, whole).error(),
            "concept: too long to fit the description (1 line of 100 mm)");
}

}  // namespace
}  // namespace qalo::invoice_tool
