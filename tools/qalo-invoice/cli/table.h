#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qalo::invoice_tool {

// A column of a listing: its header and whether its cells are aligned to
// the right (numbers) or to the left (texts).
struct column {
  std::string header;
  bool right_aligned;
};
using row = std::vector<std::string>;

// Makes a text safe for one cell: a backslash becomes "\\", a tab "\t", a
// line feed "\n", a carriage return "\r", and any other byte below 0x20 or
// 0x7f becomes "\x" and two lower-case hex digits. Other bytes stay.
std::string escape_cell(std::string_view text);

// Writes the header line and the rows, cells joined by one tab, each line
// ended by "\n". Cells are written as they are.
void write_tsv(std::ostream& out, const std::vector<column>& columns, const std::vector<row>& rows);

// Writes the header line and the rows with each column as wide as its
// widest cell in display columns (a UTF-8 character takes one, a wide East
// Asian one two), columns separated by two blanks, and no blanks at the end
// of a line.
void write_table(std::ostream& out, const std::vector<column>& columns, const std::vector<row>& rows);

}  // namespace qalo::invoice_tool
