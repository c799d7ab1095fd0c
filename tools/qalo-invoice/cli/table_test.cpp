/*
 * Checks cell escaping and the aligned and tab-separated listings by comparing them with the exact
 * expected text, blanks and line ends included. The listing tests share one set of columns with
 * mixed alignment, so a change to it shifts the expected text of each.
 */
#include "qalo-invoice/cli/table.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qalo::invoice_tool {
namespace {

// The last column is left-aligned, so padding it would show as blanks at a line's end.
const std::vector<column> columns = {{"n", true}, {"client", false}, {"total", true}, {"state", false}};

TEST(EscapeCell, ControlBytesAndBackslash) {
  EXPECT_EQ(escape_cell("Smith & Sons"), "Smith & Sons");
  EXPECT_EQ(escape_cell("a\tb\nc\rd\\e"), "a\\tb\\nc\\rd\\\\e");
  // The length is given because the text ends in a zero byte, which a plain C string would drop.
  EXPECT_EQ(escape_cell(std::string("\x01\x1f\x7f\0", 4)), "\\x01\\x1f\\x7f\\x00");
  EXPECT_EQ(escape_cell("caf\xc3\xa9"), "caf\xc3\xa9");
}

TEST(WriteTable, AlignsByCharactersWithoutTrailingBlanks) {
  std::ostringstream out;
  write_table(out, columns, {{"16671", "Caf\xc3\xa9", "1.5", "closed"}, {"7", "Smith & Sons", "100", "open"}});
  // The widths come to 5 (16671), 12 (Smith & Sons), 5 (the header total) and 6 (closed), so 100
  // gets two blanks of padding after the two between columns.
  EXPECT_EQ(out.str(),
            "    n  client        total  state\n"
            "16671  Caf\xc3\xa9            1.5  closed\n"
            "    7  Smith & Sons    100  open\n");
}

// A wide East Asian character takes two columns of the terminal.
TEST(WriteTable, AlignsWideCharactersByDisplayWidth) {
  std::ostringstream out;
  write_table(out, columns,
              {{"1", "\xe6\x9d\xb1\xe4\xba\xac\xe5\x95\x86\xe4\xba\x8b", "10", "closed"},  // 東京商事
               {"3", "Smith & Sons", "7", "open"}});
  // Four characters take eight columns, so four blanks fill the client cell up to the 12 of Smith
  // & Sons.
  EXPECT_EQ(out.str(),
            "n  client        total  state\n"
            "1  \xe6\x9d\xb1\xe4\xba\xac\xe5\x95\x86\xe4\xba\x8b         10  closed\n"
            "3  Smith & Sons      7  open\n");
}

// A decomposed "é" (e and a combining acute accent) takes one column, as
// the composed one does, and so does a byte that is not UTF-8.
TEST(WriteTable, CombiningMarksTakeNoColumn) {
  std::ostringstream out;
  write_table(out, columns,
              {{"1", "Cafe\xcc\x81", "10", "open"}, {"2", "Caf\xc3\xa9", "7", "open"}, {"3", "Caf\xff", "1", "open"}});
  EXPECT_EQ(out.str(),
            "n  client  total  state\n"
            "1  Cafe\xcc\x81       10  open\n"
            "2  Caf\xc3\xa9        7  open\n"
            "3  Caf\xff        1  open\n");
}

TEST(WriteTsv, HeaderAndTabs) {
  std::ostringstream out;
  write_tsv(out, columns, {{"1", "", "2", "open"}});
  EXPECT_EQ(out.str(), "n\tclient\ttotal\tstate\n1\t\t2\topen\n");
}

TEST(WriteTable, HeaderOnlyWhenEmpty) {
  std::ostringstream out;
  write_table(out, columns, {});
  EXPECT_EQ(out.str(), "n  client  total  state\n");
}

}  // namespace
}  // namespace qalo::invoice_tool
