#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/input/csv_rows.h"
#include "qalo-invoice/input/invoice_request.h"

// Invoices in a table (read_csv() or read_tsv()), whose first row names
// the columns: invoice_keys(), line_keys(), old_form_keys() and "invoice".
namespace qalo::invoice_tool {

// One invoice of a table: the key of its rows, the file's line of each of
// its rows (rows[0] is the first; with lines, rows[i] is line i + 1's).
struct row_invoice {
  std::string key;  // "" in a table without an 'invoice' column
  std::vector<std::size_t> rows;
  invoice_request request;
};

struct rows_read {
  std::vector<row_invoice> invoices;
  std::vector<std::string> problems;  // whole messages; empty when every invoice is good
};

// Groups the rows of `table`, read from the file called `file`, into
// invoices. Rows whose cells are all empty are skipped, and an empty cell
// is a value not given.
//
// With an 'invoice' column, the rows with the same key form one invoice,
// in the order the keys are first seen, one line per row, the line columns
// (description, qty and price required) read by read_line(). An invoice
// column (issue_date, client_ref, ...) is given on its first row, or any
// later one, and left empty or repeated the same on the others: a
// different value is refused (reason::differs()). The old form's concept,
// subtotal and total_vat are refused as columns; vat_rate is the line's.
//
// Without one, each row is one invoice in the form of old (concept,
// subtotal, total_vat or vat_rate), one_line(); the line columns are
// refused.
//
// Messages: "FILE:LINE: REASON" for a fault of the table, of its header
// (unknown or twice-given columns, missing columns), a row's count of
// cells, an empty invoice key, and for every problem of a table without an
// 'invoice' column (file_line_message()); row_message() for the problems of
// a grouped invoice, at the row of its line, or its first row.
rows_read read_invoice_rows(std::string_view file, const table_read& table);

}  // namespace qalo::invoice_tool
