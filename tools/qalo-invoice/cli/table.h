#pragma once
#include <cstddef>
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

// A table written a row at a time, for rows that are not all held: every
// row is given to widen() first, then the header and the rows are written
// as write_table() writes them.
class table_layout {
 public:
  explicit table_layout(const std::vector<column>& columns);
  void widen(const row& cells);
  void write_header(std::ostream& out) const;
  void write_row(std::ostream& out, const row& cells) const;

 private:
  std::vector<column> columns_;
  std::vector<std::size_t> widths_;
};

// The lines of write_tsv(), one at a time: the header, then each row.
void write_tsv_header(std::ostream& out, const std::vector<column>& columns);
void write_tsv_row(std::ostream& out, const row& cells);

// A line of RFC 4180 CSV: the cells joined by ',', a cell holding a comma,
// a quote, a CR or a LF quoted with its quotes doubled, the line ended by
// CR LF. Cells are otherwise written as they are, not escaped.
void write_csv_row(std::ostream& out, const row& cells);
// The header line of `columns`, and write_csv_row() of each row after it.
void write_csv_header(std::ostream& out, const std::vector<column>& columns);
void write_csv(std::ostream& out, const std::vector<column>& columns, const std::vector<row>& rows);

}  // namespace qalo::invoice_tool
