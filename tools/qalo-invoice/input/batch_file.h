#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/input/fields.h"
#include "qalo-invoice/input/plain_text.h"

namespace qalo::invoice_tool {

// Splits a text into lines at each "\n" and drops one "\r" before it, so
// files saved with CR LF line ends read the same. A line end at the very end
// does not start another line.
std::vector<std::string> split_lines(std::string_view text);

// A line as it counts for resuming a batch: without the blanks (spaces and
// tabs) at its end, which editors add or strip unseen. (split_lines() has
// already dropped a carriage return before the line end, and without_bom()
// a byte-order mark before the first line.)
std::string_view resume_text(std::string_view line);

// Where a batch's lines come from, as its ledger entries record it, so that
// a rerun of the batch, edited or not, issues no line twice.
//
// A batch is known by its header line (`identity`: batch_hash() of its
// resume_text()), not by the file's name or place, so a file renamed,
// moved, run from another directory or given on standard input is the
// same batch. A data line is known by its content (`key`: batch_hash() of
// its resume_text()) and by which occurrence of that content in the file it
// is (`seq`, from 1): two identical lines stay two invoices, and edits
// elsewhere in the file, lines added, removed or reordered, empty lines
// and line ends do not change what a line is.
struct line_origin {
  std::string key;   // empty for an empty line, which is no invoice
  std::size_t seq = 0;
};
struct batch_origins {
  std::string identity;
  std::vector<line_origin> lines;  // one for each of the file's lines, the header's first (empty)
};

// The origins of a file's lines (as split_lines() gives them, the header
// first).
batch_origins origins_of(const std::vector<std::string>& lines);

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
// 'NAME'" for each required column absent, in field order. Beside a client
// column (`with_client`), client_ref and due_date are not required: a
// client gives them. issue_date never is: without it, each invoice is
// issued today.
header_result parse_header(const std::vector<std::string>& cells, bool with_client = false);

}  // namespace qalo::invoice_tool
