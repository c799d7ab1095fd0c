#include "qalo-invoice/cli/table.h"

#include <fmt/format.h>

#include <algorithm>

namespace qalo::invoice_tool {
namespace {

// The columns a UTF-8 text takes on a terminal. fmt pads by display width
// (a wide East Asian character takes two columns), so the blanks it adds to
// fill as many columns as the text has bytes tell its width; no character
// is wider than its UTF-8 bytes.
std::size_t display_width(const std::string& text) {
  std::string filled = fmt::format("{:<{}}", text, text.size());
  return text.size() - (filled.size() - text.size());
}

void write_line(std::ostream& out, const std::vector<column>& columns, const std::vector<std::size_t>& widths,
                const row& cells) {
  std::string line;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) line += "  ";
    std::string padding(widths[i] - display_width(cells[i]), ' ');
    line += columns[i].right_aligned ? padding + cells[i] : cells[i] + padding;
  }
  line.erase(line.find_last_not_of(' ') + 1);
  out << line << '\n';
}

row header_row(const std::vector<column>& columns) {
  row headers;
  for (const column& c : columns) headers.push_back(c.header);
  return headers;
}

}  // namespace

std::string escape_cell(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\x";
          out += hex[byte >> 4];
          out += hex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out;
}

void write_tsv(std::ostream& out, const std::vector<column>& columns, const std::vector<row>& rows) {
  auto write = [&out](const row& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) out << (i > 0 ? "\t" : "") << cells[i];
    out << '\n';
  };
  write(header_row(columns));
  for (const row& cells : rows) write(cells);
}

void write_table(std::ostream& out, const std::vector<column>& columns, const std::vector<row>& rows) {
  row headers = header_row(columns);
  std::vector<std::size_t> widths;
  for (const std::string& h : headers) widths.push_back(display_width(h));
  for (const row& cells : rows) {
    for (std::size_t i = 0; i < columns.size(); ++i) widths[i] = std::max(widths[i], display_width(cells[i]));
  }
  write_line(out, columns, widths, headers);
  for (const row& cells : rows) write_line(out, columns, widths, cells);
}

}  // namespace qalo::invoice_tool
