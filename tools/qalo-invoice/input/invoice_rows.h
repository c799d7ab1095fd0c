#pragma once
#include <cstddef>
#include <map>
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

// The pieces of read_invoice_rows(), for a reader that takes a table a row
// at a time (a batch file).

// A table's header row read: its columns, whether it has an 'invoice'
// column, and its problems as whole messages ("FILE:LINE: REASON").
struct table_header {
  std::vector<std::string> columns;
  bool grouped = false;
  std::vector<std::string> problems;
};
table_header read_table_header(std::string_view file, const table_row& header);

// Whether every cell of `row` is empty: such a row is skipped.
bool blank_row(const table_row& row);

// The fault of a row of a grouped table on its own (its count of cells, an
// empty invoice key) as a whole message, or "".
std::string row_fault(std::string_view file, const table_header& header, const table_row& row);

// The invoice key of a row that row_fault() passed; "" without an
// 'invoice' column.
std::string row_key(const table_header& header, const table_row& row);

// One invoice of a table gathered from its rows, in order, each of them of
// its key and passed by row_fault().
class rows_invoice {
 public:
  rows_invoice(std::string_view file, const table_header& header, std::string key);
  // Adds a row; a value of the invoice that differs from one given on an
  // earlier row is added to `problems` (row_message()).
  void add(const table_row& row, std::vector<std::string>& problems);
  // The invoice of the rows added (build_request()); its problems are added
  // to `problems` as read_invoice_rows() tells them.
  row_invoice finish(std::vector<std::string>& problems);
  const std::string& key() const { return invoice_.key; }

 private:
  std::string file_;
  const table_header& header_;
  row_invoice invoice_;
  std::map<std::string, std::string> texts_;
  std::map<std::string, std::size_t> text_rows_;  // the row each invoice text was first given on
  std::vector<line_texts> lines_;
};

}  // namespace qalo::invoice_tool
