/*
 * Checks the rows, line numbers and faults of the CSV reader, and that the TSV reader treats
 * quotes as plain text.
 */
#include "qalo-invoice/input/csv_rows.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

TEST(ReadCsv, QuotedCellsAsSpreadsheetsSaveThem) {
  const std::string text =
      "\xEF\xBB\xBF" "invoice,description,qty\r\n"
      "A7,\"Oak skirting, 14 m\",14\r\n"
      "A7,\"A \"\"6 inch\"\" board\nand fixings\",\"\"\r\n"
      ",,\n"
      "A8,last,1";
  const table_read read = read_csv(text);
  ASSERT_EQ(read.error, "");
  const std::vector<table_row> rows = {
      {1, {"invoice", "description", "qty"}},
      {2, {"A7", "Oak skirting, 14 m", "14"}},
      {3, {"A7", "A \"6 inch\" board\nand fixings", ""}},
      {5, {"", "", ""}},
      {6, {"A8", "last", "1"}},
  };
  EXPECT_EQ(read.rows, rows);
  // A line end at the end starts no row; one lone cell is a row of one.
  EXPECT_EQ(read_csv("a,b\n").rows, (std::vector<table_row>{{1, {"a", "b"}}}));
  EXPECT_EQ(read_csv("a,\nb").rows, (std::vector<table_row>{{1, {"a", ""}}, {2, {"b"}}}));
}

TEST(ReadCsv, FaultsWithTheirLine) {
  const std::tuple<const char*, std::size_t, const char*> cases[] = {
      {"a,b\nc,\"open\nstill open\n", 2, "a quoted cell is not closed by the end of the file"},
      {"a,b\n\"x\"y,z\n", 2, "text after the closing quote of a cell"},
      {"a,b\n\"two\nlines\" ,z\n", 3, "text after the closing quote of a cell"},
      {"a,b\nfive\" nails,z\n", 2, "a quote inside a cell that does not start with one"},
  };
  for (const auto& [text, line, error] : cases) {
    SCOPED_TRACE(text);
    const table_read read = read_csv(text);
    EXPECT_EQ(read.error, error);
    EXPECT_EQ(read.error_line, line);
  }
}

TEST(ReadTsv, TheBatchFilesSplitting) {
  // The literal is split after the byte-order mark because the "a" that follows would otherwise be
  // read as a further hex digit of the escape.
  const table_read read = read_tsv("\xEF\xBB\xBF" "a\tb\r\n\"x\"\t\n\nc\n");
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.rows, (std::vector<table_row>{{1, {"a", "b"}}, {2, {"\"x\"", ""}}, {3, {""}}, {4, {"c"}}}));
}

}  // namespace
}  // namespace qalo::invoice_tool
