#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/fields.h"

namespace qalo::invoice_tool {

// Splits a text into lines at each "\n" and drops one "\r" before it, so
// files saved with CR LF line ends read the same. A line end at the very end
// does not start another line.
std::vector<std::string> split_lines(std::string_view text);

// The text without a UTF-8 byte-order mark at its start, which some
// editors write before a file's first line.
std::string_view without_bom(std::string_view text);

// Splits a line into cells at every tab; a line without tabs is one cell.
std::vector<std::string> split_cells(std::string_view line);

// The columns a batch file's header line names, in its order.
struct header_result {
  std::vector<field> columns;
  std::vector<std::string> problems;  // empty when the header is usable
};

// Reads a header line's cells. Each cell must be a column name of
// all_fields(); problems, one per fault: "unknown column 'NAME'" and
// "column 'NAME' given twice" in the header's order, then "missing column
// 'NAME'" for each required column absent, in field order.
header_result parse_header(const std::vector<std::string>& cells);

}  // namespace qalo::invoice_tool
