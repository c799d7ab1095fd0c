#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Tables as spreadsheets save them, comma- or tab-separated, read into
// rows of cells.
namespace qalo::invoice_tool {

// One row: the file's line it starts on (from 1) and its cells.
struct table_row {
  std::size_t line = 0;
  std::vector<std::string> cells;

  bool operator==(const table_row& o) const { return line == o.line && cells == o.cells; }
};

// The rows of a table, or, when it cannot be read, the line of the fault
// and its reason (`rows` are then of no use).
struct table_read {
  std::vector<table_row> rows;
  std::size_t error_line = 0;
  std::string error;  // "" when the table was read
};

// Reads comma-separated values as RFC 4180 has them: cells separated by
// ',', rows ended by CR LF or LF (the last one's end may be missing); a
// cell that starts with '"' is quoted, runs to the next '"' not doubled,
// and may hold commas, line ends and '""' for one '"'. A UTF-8 byte-order
// mark at the start is skipped. Every row, even an empty one, is kept.
// Faults: reason::unclosed_quote() (at the line the quote opens on),
// reason::after_quote() and reason::quote_in_cell().
table_read read_csv(std::string_view text);

// Reads tab-separated values as the tool's batch files have always been
// read: split_lines() of without_bom(), each line's cells by split_cells().
// Nothing in it is a fault.
table_read read_tsv(std::string_view text);

}  // namespace qalo::invoice_tool
