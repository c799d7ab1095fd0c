#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/input/batch_file.h"
#include "qalo-invoice/input/batch_records.h"
#include "qalo-invoice/input/csv_rows.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/io/result.h"
#include "qalo-invoice/home/clients.h"
#include "qalo-invoice/page/tool_tokens.h"
#include "qalo-invoice/seller/profile.h"

namespace qalo::invoice_tool {

struct table_header;  // input/invoice_rows.h

// What a batch file holds, checked before anything is counted, without
// holding its text: a first pass over the file has read its header, counted
// its data lines and hashed its bytes; its lines are then read again one at
// a time (batch_lines). So the memory a batch takes does not grow with its
// lines, but for a word per distinct line content (for the seq of each).
//
// A batch file is one of (form_of()):
// - a table, TSV or CSV, of one row per invoice of the one-line form of
//   old, under a header of record columns (`columns`), as batch files
//   always were; a "data line" is such a row;
// - a table, TSV or CSV, with an 'invoice' column (`table`): the adjacent
//   rows of one key form one invoice of lines, and a "data line" is such
//   an invoice, known by its rows' content, in order; the first pass
//   refuses a key whose rows are apart, so that only one invoice's rows are
//   ever held;
// - JSON Lines: each line that is not blank is one invoice object; all
//   such files are one batch (`identity` is fixed), their lines known by
//   their content.
struct batch_input {
  std::string name;                        // FILE as given, "-" for standard input
  std::vector<field> columns;              // the header's record columns, in its order
  std::optional<std::size_t> country_at;   // the buyer_country column among the header's cells
  std::optional<std::size_t> client_at;    // the client column among the others
  std::string identity;                    // batch_origins::identity: the header's hash
  std::string whole_file_hash;             // batch_hash() of all its bytes, as read
  std::size_t data_line_count = 0;
  open_file file{-1};                      // the file, or the copy of standard input
  std::uint64_t data_from = 0;             // the byte after the header's line end
  // The distinct keys of its data lines, sorted, as hash_value()s.
  std::shared_ptr<const std::vector<std::uint64_t>> keys;
  batch_form form = batch_form::tsv;
  std::shared_ptr<const table_header> table;  // a table with an 'invoice' column: its header
  std::size_t lines_before_data = 1;       // the file's lines up to data_from

  // The data lines that are invoices: every line but the header and the
  // empty ones.
  std::size_t data_lines() const { return data_line_count; }
  // Whether its invoices may name clients of the home's client file: a
  // table with a client column, or JSON Lines, whose objects may each.
  bool may_name_clients() const;
};

// One data line of a batch file, as batch_lines gives it.
struct batch_line {
  std::size_t number = 0;  // its line number in the file (of its first row); the header's is 1
  std::string text;        // split_lines()'s: without its line end and a CR before it (a CSV row: its record's)
  line_origin origin;      // its key and seq, as origins_of() gives them
  std::vector<std::string> cells;  // a row of a table: its cells
  std::vector<table_row> rows;     // an invoice of a table with an 'invoice' column: its rows
  std::string invoice;             // and their key
  // How many rows it has, and their bytes: past max_lines rows or
  // max_invoice_bytes, `rows` is empty, for the invoice is refused.
  std::size_t row_count = 0;
  std::size_t row_bytes = 0;
};

// Reads the data lines of a batch_input again, in file order, skipping the
// empty ones; each with its origin, as origins_of() would give it for the
// whole file.
class batch_lines {
 public:
  explicit batch_lines(const batch_input& input);
  // The next data line; false at the end, or on a failure (failure()).
  bool next(batch_line& line);
  // "" or file_error() of the file, or "FILE: changed while it was read"
  // for a line that the first pass did not read.
  const std::string& failure() const { return changed_.empty() ? records_.failure() : changed_; }

 private:
  const batch_input& input_;
  batch_records records_;
  std::optional<batch_record> pending_;  // the first row of the next invoice of a table of lines
  std::vector<std::uint32_t> seen_;  // by the index of the key in input.keys
  std::string changed_;
};

// A batch file parsed, and why it cannot be used: `problems` are the lines
// to write on standard error as they are: "FILE: no header line", or one
// "FILE:1: PROBLEM" for each fault of its header (parse_header()'s, then
// "column 'buyer_country' given twice"; for a table with an 'invoice'
// column read_table_header()'s and each row_fault(), and "FILE:LINE:
// invoice K began on line N: its rows must be together"; "FILE:LINE:
// REASON" for a CSV that cannot be read (read_csv()'s reasons)).
struct batch_read {
  batch_input input;
  std::vector<std::string> problems;

  bool usable() const { return problems.empty(); }
};

// Reads the batch file `file`, or standard input for "-" (copied whole to
// an unnamed temporary file before its first line is issued, so that its
// lines are known by their content and numbers just as a file's are; a
// named pipe is copied so too), and parses it with parse_open_batch().
// Fails with file_error() (for report()) when it cannot be read.
result<batch_read> read_batch(const std::string& file);

// Parses the batch file called `name`, open as `file`, in one pass; a line
// longer than max_invoice_bytes is a problem ("FILE:LINE:
// reason::too_long()"), read no further.
result<batch_read> parse_open_batch(const std::string& name, open_file file);

// Parses the bytes of the batch file called `name`, by way of an unnamed
// temporary file that holds them.
batch_read parse_batch(const std::string& name, const std::string& content);

// Fills the record of data line `line` of `input` and checks that it fits
// the template of `profile`, and puts the buyer's country into `details` when
// the line gives one; the problems say why it cannot be ("N cells where
// the header has M", "buyer_country: REASON", fill_record()'s problems or
// fit_problem()'s). With both VAT columns, the empty one of a line is not
// given. A line's client (of `clients`) gives what its cells leave empty
// (lay_client_fields(), lay_client_due_date(), its country), and its key
// is kept in `details`; "client: REASON" for a bad or unknown key, "COLUMN: must be
// given" for a client_ref or due date that neither gives.
std::vector<std::string> fill_line(const batch_input& input, const batch_line& line, const seller_profile& profile,
                                   const client_book& clients, qalo::bz::invoice& record, invoice_amounts& amounts,
                                   issued_invoice& details);

// fill_line() for a data line of any form. An invoice of JSON Lines is
// read as `issue --from` reads its file, its problems told by their path
// ("lines[0].unit: REASON"); an invoice of a table's rows as
// read_invoice_rows() reads it, then so, its problems told each at its row
// ("line 4 of invoice A7 in FILE: unit: REASON", what is of the invoice as
// a whole at its first row, rows too many or too large to be held among
// it: "has 600 lines, at most 500", reason::too_large()), and `placed`
// set. Either takes its lines and details into `details`, and the values of
// the client it names from `clients` (lay_request_client()).
std::vector<std::string> fill_invoice(const batch_input& input, const batch_line& line, const seller_profile& profile,
                                      const client_book& clients, qalo::bz::invoice& record,
                                      invoice_amounts& amounts, issued_invoice& details, bool& placed);

}  // namespace qalo::invoice_tool
