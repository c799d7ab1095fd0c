/*
 * Checks the splitting of lines and cells at their edges, and the exact problem texts and their
 * order for header lines.
 */
#include "qalo-invoice/batch_file.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

using lines = std::vector<std::string>;

TEST(SplitLines, LineEndsAndCarriageReturns) {
  EXPECT_EQ(split_lines(""), lines{});
  EXPECT_EQ(split_lines("a"), lines{"a"});
  EXPECT_EQ(split_lines("a\n"), lines{"a"});
  EXPECT_EQ(split_lines("a\r\nb\r\n"), (lines{"a", "b"}));
  EXPECT_EQ(split_lines("a\n\nb"), (lines{"a", "", "b"}));
  // A "\r" inside a line is data; only one just before the line end is dropped.
  EXPECT_EQ(split_lines("a\rb\n"), lines{"a\rb"});
}

TEST(SplitCells, EveryTabSplits) {
  EXPECT_EQ(split_cells("x"), lines{"x"});
  EXPECT_EQ(split_cells(""), lines{""});
  // Two tabs in a row and one at the end each yield an empty cell, so 3 tabs give 4 cells.
  EXPECT_EQ(split_cells("a\t\tb\t"), (lines{"a", "", "b", ""}));
}

TEST(ParseHeader, AnyOrderOfKnownColumns) {
  header_result r = parse_header(
      {"total_vat", "concept", "file_tag", "subtotal", "client_ref", "due_date", "issue_date", "cli_addr2"});
  EXPECT_EQ(r.problems, lines{});
  EXPECT_EQ(r.columns, (std::vector<field>{field::total_vat, field::concept, field::file_tag, field::subtotal,
                                           field::client_ref, field::due_date, field::issue_date, field::cli_addr2}));
}

TEST(ParseHeader, EveryProblemNamed) {
  // Names are case-sensitive: "Due_date" is unknown and due_date is then missing too. "vat" is
  // unknown, which leaves neither total_vat nor vat_rate.
  header_result r = parse_header({"issue_date", "Due_date", "client_ref", "issue_date", "concept", "vat", "subtotal"});
  EXPECT_EQ(r.problems, (lines{"unknown column 'Due_date'", "column 'issue_date' given twice",
                               "unknown column 'vat'", "missing column 'due_date'",
                               "missing column 'total_vat' or 'vat_rate'"}));
}

}  // namespace
}  // namespace qalo::invoice_tool
