/*
 * Checks the edit distance on pairs covering each kind of edit, then the limits and tie-breaking
 * of nearest() built on it.
 */
#include "qalo-invoice/cli/suggest.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

TEST(EditDistance, CountsEachKindOfEdit) {
  struct edit_case {
    const char* a;
    const char* b;
    std::size_t distance;
  };
  // "rednre" holds two separate swaps of "render", hence 2.
  const edit_case cases[] = {
      {"", "", 0},          {"list", "list", 0}, {"", "init", 4},      {"isue", "issue", 1},
      {"issues", "issue", 1}, {"lsit", "list", 1}, {"vta", "vat", 1},   {"home", "hose", 1},
      {"show", "init", 4},  {"abc", "cab", 2},   {"render", "rednre", 2},
  };
  for (const edit_case& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " -> " << c.b;
    // The distance must be the same in both directions, which also tests insertion against
    // deletion.
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " -> " << c.a;
  }
}

TEST(Nearest, OnlyWhenCloseEnough) {
  const std::vector<std::string_view> commands = {"init", "issue", "batch", "list", "check", "render", "profile"};
  // "in" is 2 edits from "init" but too short for that many, while "renderer" may lose 2 of its 8
  // letters. An empty word gets no suggestion.
  const std::pair<const char*, const char*> cases[] = {
      {"isue", "issue"}, {"lsit", "list"},   {"chek", "check"}, {"profiles", "profile"},
      {"rendr", "render"}, {"show", ""},     {"x", ""},         {"", ""},
      {"in", ""},        {"issue", "issue"}, {"bach", "batch"}, {"renderer", "render"},
  };
  for (const auto& [word, expected] : cases) EXPECT_EQ(nearest(word, commands), expected) << word;
}

TEST(Nearest, TheNearestWinsThenTheFirst) {
  // "vat-rate" stands first but is farther away, so order decides only between equals, as in the
  // next line.
  EXPECT_EQ(nearest("vatt", {"vat-rate", "vat"}), "vat");
  EXPECT_EQ(nearest("cat", {"bat", "hat"}), "bat");
}

}  // namespace
}  // namespace qalo::invoice_tool
