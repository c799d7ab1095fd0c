/*
 * Reads a whole table text into rows of cells. read_csv() walks the text once with a position and
 * a line count, and stops at the first fault; read_tsv() leaves the cutting to the batch file's
 * own splitters.
 */
#include "qalo-invoice/input/csv_rows.h"

#include "qalo-invoice/input/batch_file.h"
#include "qalo-invoice/input/line_problem.h"
#include "qalo-invoice/input/plain_text.h"

namespace qalo::invoice_tool {

table_read read_csv(std::string_view whole) {
  const std::string_view text = without_bom(whole);
  table_read out;
  std::size_t line = 1, at = 0;
  auto fail = [&out](std::size_t where, std::string why) {
    out.error_line = where;
    out.error = std::move(why);
    return out;
  };
  // The length of the line end at `i` (CR LF or LF), 0 if there is none.
  auto line_end = [&text](std::size_t i) -> std::size_t {
    if (i < text.size() && text[i] == '\n') return 1;
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') return 2;
    return 0;
  };
  while (at < text.size()) {
    table_row row;
    row.line = line;
    for (;;) {
      std::string cell;
      if (at < text.size() && text[at] == '"') {
        // Kept because `line` moves on with each line end inside the cell, while an unclosed quote
        // is told at the line it opened on.
        const std::size_t opened = line;
        for (++at;; ++at) {
          if (at >= text.size()) return fail(opened, reason::unclosed_quote());
          if (text[at] == '"') {
            // A doubled quote stands for one and the cell goes on, so "a""b" in quotes reads as
            // a"b; a single one closes the cell.
            if (at + 1 < text.size() && text[at + 1] == '"') {
              cell += '"';
              ++at;
              continue;
            }
            ++at;
            break;
          }
          if (text[at] == '\n') ++line;
          cell += text[at];
        }
        if (at < text.size() && text[at] != ',' && line_end(at) == 0) return fail(line, reason::after_quote());
      } else {
        while (at < text.size() && text[at] != ',' && line_end(at) == 0) {
          if (text[at] == '"') return fail(line, reason::quote_in_cell());
          cell += text[at++];
        }
      }
      row.cells.push_back(std::move(cell));
      if (at < text.size() && text[at] == ',') {
        // The inner loop runs again even at the end of the text, so "a," gives two cells, the last
        // one empty.
        ++at;
        continue;
      }
      at += line_end(at);
      ++line;
      break;
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

table_read read_tsv(std::string_view text) {
  table_read out;
  const std::vector<std::string> lines = split_lines(without_bom(text));
  for (std::size_t i = 0; i < lines.size(); ++i) out.rows.push_back({i + 1, split_cells(lines[i])});
  return out;
}

}  // namespace qalo::invoice_tool
