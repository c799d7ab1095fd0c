/*
 * Lays out rows of text cells in three forms: tab-separated lines, CSV, and a table padded so that
 * its columns line up. The first two need no look ahead, so each row can go out as it comes. The
 * padded table takes two passes: every row first widens the layout, then the header and the same
 * rows are written with the final widths.
 */
#include "qalo-invoice/cli/table.h"

#include <uniwidth.h>

#include <algorithm>

#include "qalo-invoice/cli/messages.h"

namespace qalo::invoice_tool {
namespace {

// The columns a UTF-8 text takes on a terminal: a wide East Asian
// character takes two, a combining mark (the accent of a decomposed "é")
// none. A byte that is not UTF-8 (a damaged ledger line) takes one, as the
// replacement character a terminal shows for it.
std::size_t display_width(const std::string& text) {
  // A negative width must not reach the cast, which would make a huge size of it; the byte count
  // stands in.
  const int width = u8_width(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), "UTF-8");
  return width < 0 ? text.size() : static_cast<std::size_t>(width);
}

void write_line(std::ostream& out, const std::vector<column>& columns, const std::vector<std::size_t>& widths,
                const row& cells) {
  std::string line;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) line += "  ";
    // The subtraction is unsigned: a cell wider than widths[i] would wrap to a huge padding, so a
    // row must have gone through widen() before it is written.
    std::string padding(widths[i] - display_width(cells[i]), ' ');
    line += columns[i].right_aligned ? padding + cells[i] : cells[i] + padding;
  }
  // For a line of nothing but blanks find_last_not_of() gives npos, and npos + 1 is 0, so the
  // whole line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  out << line << '\n';
}

row header_row(const std::vector<column>& columns) {
  row headers;
  for (const column& c : columns) headers.push_back(c.header);
  return headers;
}

}  // namespace

// Doubling the backslash keeps the result unambiguous: a backslash followed by an n in the text
// cannot be mistaken for a line feed.
std::string escape_cell(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass for a control character
    // below 0x20.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7f) {
      append_shown_byte(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

void write_tsv_row(std::ostream& out, const row& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) out << (i > 0 ? "\t" : "") << cells[i];
  out << '\n';
}

void write_tsv_header(std::ostream& out, const std::vector<column>& columns) {
  write_tsv_row(out, header_row(columns));
}

void write_tsv(std::ostream& out, const std::vector<column>& columns, const std::vector<row>& rows) {
  write_tsv_header(out, columns);
  for (const row& cells : rows) write_tsv_row(out, cells);
}

namespace {

// Example: say "a" becomes "say ""a""".
std::string csv_cell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

void write_csv_row(std::ostream& out, const row& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) out << (i > 0 ? "," : "") << csv_cell(cells[i]);
  out << "\r\n";
}

void write_csv_header(std::ostream& out, const std::vector<column>& columns) {
  write_csv_row(out, header_row(columns));
}

void write_csv(std::ostream& out, const std::vector<column>& columns, const std::vector<row>& rows) {
  write_csv_header(out, columns);
  for (const row& cells : rows) write_csv_row(out, cells);
}

table_layout::table_layout(const std::vector<column>& columns) : columns_(columns) {
  for (const column& c : columns_) widths_.push_back(display_width(c.header));
}

// Needs a cell for each column; further cells are not looked at.
void table_layout::widen(const row& cells) {
  for (std::size_t i = 0; i < columns_.size(); ++i) widths_[i] = std::max(widths_[i], display_width(cells[i]));
}

void table_layout::write_header(std::ostream& out) const { write_line(out, columns_, widths_, header_row(columns_)); }

void table_layout::write_row(std::ostream& out, const row& cells) const { write_line(out, columns_, widths_, cells); }

void write_table(std::ostream& out, const std::vector<column>& columns, const std::vector<row>& rows) {
  table_layout layout(columns);
  for (const row& cells : rows) layout.widen(cells);
  layout.write_header(out);
  for (const row& cells : rows) layout.write_row(out, cells);
}

}  // namespace qalo::invoice_tool
