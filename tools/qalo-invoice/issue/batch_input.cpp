/*
 * Parses a batch file in one pass, then reads its data lines again one at a time and turns each
 * into an invoice record. parse_open_batch() looks at the first line to choose a route, and either
 * route leaves in batch_input the header's columns, where the data starts and a sorted list of
 * content keys. batch_lines starts from that offset, hashes each line or group of rows just as the
 * first pass did, and finds the hash in that list to give it a sequence number. fill_invoice()
 * then picks the reader for the line's form, and values are laid from the line first, then the
 * client, then the profile. The two passes agree only while they hash the same text in the same
 * way, so a change to one hash needs the same change in the other.
 */
#include "qalo-invoice/issue/batch_input.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "qalo-invoice/input/content_hash.h"
#include "qalo-invoice/issue/client_fill.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/input/date_forms.h"
#include "qalo-invoice/input/environment.h"
#include "qalo-invoice/input/fields.h"
#include "qalo-invoice/input/input_limits.h"
#include "qalo-invoice/input/invoice_json.h"
#include "qalo-invoice/input/invoice_rows.h"
#include "qalo-invoice/input/line_problem.h"
#include "qalo-invoice/input/line_totals.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/input/plain_text.h"
#include "qalo-invoice/issue/whole_invoice.h"
#include "qalo-invoice/page/record_fit.h"
#include "qalo-invoice/seller/profile_checks.h"
#include "qalo-invoice/seller/profile_dates.h"

namespace qalo::invoice_tool {
namespace {

// The columns of the buyer's country and of the client, which are no record
// fields: a column's position among the header's cells, taken out of them.
constexpr const char* country_column = "buyer_country";
constexpr const char* client_column = "client";
// The cell is erased as well as found, so a position taken later counts in the shortened list.
// Gives nullopt and leaves the cells alone when the column is absent.
std::optional<std::size_t> take_column(std::vector<std::string>& cells, const char* column) {
  auto found = std::find(cells.begin(), cells.end(), column);
  if (found == cells.end()) return std::nullopt;
  std::size_t at = static_cast<std::size_t>(found - cells.begin());
  cells.erase(found);
  return at;
}

// A line as split_lines() gives it: without one CR at its end.
void drop_carriage_return(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

// batch_lines::next() computes this same hash for a line that is not part of a table of lines; if
// the two differed, the second pass would report the file as changed.
std::uint64_t key_of(const std::string& line) {
  content_hasher hasher;
  hasher.add(resume_text(line));
  return hasher.value();
}

// An invoice of a table's rows is known by each row's resume_text(), in order.
void add_row(content_hasher& key, const std::string& row_text) {
  key.add(resume_text(row_text));
  // The separator makes the end of a row part of the hash, so text moved from the end of one row
  // to the start of the next gives another key.
  key.add("\n");
}

// The identity of every JSON Lines batch: such a file has no header.
constexpr const char* json_lines_identity = "JSON Lines";

// Reads the record columns of a one-row-per-invoice header into `input`;
// its problems as "FILE:LINE: PROBLEM".
void read_record_header(std::vector<std::string> header_cells, std::size_t line, batch_read& read) {
  batch_input& input = read.input;
  // The country is taken out before the client, so client_at counts without it. For a header
  // "buyer_country, client, due_date" both positions are 0. fill_line() must erase the cells in
  // this same order.
  input.country_at = take_column(header_cells, country_column);
  // A second copy is taken out too, so that parse_header() does not meet it as a record column; it
  // is told below as given twice.
  bool country_twice = input.country_at && take_column(header_cells, country_column);
  input.client_at = take_column(header_cells, client_column);
  bool client_twice = input.client_at && take_column(header_cells, client_column);
  header_result parsed = parse_header(header_cells, input.client_at.has_value());
  if (country_twice) parsed.problems.push_back(std::string("column '") + country_column + "' given twice");
  if (client_twice) parsed.problems.push_back(std::string("column '") + client_column + "' given twice");
  for (const std::string& problem : parsed.problems) {
    read.problems.push_back(input.name + ":" + std::to_string(line) + ": " + problem);
  }
  input.columns = std::move(parsed.columns);
}

// Matches a whole cell exactly, so "invoice_no" does not make a file a table of lines.
bool names_invoice_column(const std::vector<std::string>& cells) {
  return std::find(cells.begin(), cells.end(), "invoice") != cells.end();
}

// The first pass over a CSV, a table with an 'invoice' column or JSON
// Lines: their records, not their lines, counted and hashed.
result<batch_read> parse_records(batch_read read, std::vector<std::uint64_t>& keys) {
  batch_input& input = read.input;
  batch_records records(input.form, input.file, input.name);
  std::size_t& count = input.data_line_count;
  batch_record record;
  // Tells two kinds of failure apart: a fault in the records becomes a problem of a batch that was
  // read, while any other failure fails the whole call.
  auto failed_read = [&records, &read]() -> result<batch_read> {
    if (!records.faulty()) return failed{records.failure()};
    read.problems.push_back(records.failure());
    return std::move(read);
  };
  if (input.form == batch_form::json_lines) {
    input.identity = batch_hash(json_lines_identity);
    // With no header the data starts at byte 0, which data_from already holds, and the first line
    // is numbered 1.
    input.lines_before_data = 0;
    while (records.next(record)) {
      ++count;
      keys.push_back(key_of(record.text));
    }
    if (!records.failure().empty()) return failed_read();
    return read;
  }
  if (!records.next(record, true)) {
    if (!records.failure().empty()) return failed_read();
    read.problems.push_back(input.name + ": no header line");
    return read;
  }
  input.identity = batch_hash(resume_text(record.text));
  // Taken right after the header and before another record is read, since batch_lines resumes
  // here. The lines read so far keep its numbers right even where the header record spans more
  // than one line.
  input.data_from = records.offset();
  input.lines_before_data = records.lines_read();
  if (!names_invoice_column(record.cells)) {
    read_record_header(record.cells, record.line, read);
    while (records.next(record)) {
      ++count;
      keys.push_back(key_of(record.text));
    }
    if (!records.failure().empty()) return failed_read();
    return read;
  }
  // Held by a shared pointer to const, so copies of batch_input use one header and batch_lines can
  // work out row keys from it.
  input.table = std::make_shared<const table_header>(read_table_header(input.name, {record.line, record.cells}));
  const table_header& header = *input.table;
  // Rows are still read after a faulty header, so that its problems and theirs are told together.
  read.problems = header.problems;
  // The first row of each key, so that rows apart are refused before
  // anything is numbered.
  std::unordered_map<std::uint64_t, std::size_t> first_rows;
  std::string current;
  content_hasher key;
  // Closes the invoice being gathered. An empty `current` means that none is open yet, as before
  // the first good row.
  auto end_invoice = [&] {
    if (current.empty()) return;
    ++count;
    keys.push_back(key.value());
  };
  while (records.next(record)) {
    const table_row row{record.line, record.cells};
    // A faulty row joins no invoice and is not hashed. The count and keys may then fall short, but
    // the problem already makes the batch unusable.
    if (std::string fault = row_fault(input.name, header, row); !fault.empty()) {
      read.problems.push_back(fault);
      continue;
    }
    std::string row_invoice_key = row_key(header, row);
    if (row_invoice_key != current) {
      end_invoice();
      current = std::move(row_invoice_key);
      key = content_hasher();
      content_hasher name;
      name.add(current);
      // emplace() leaves an existing entry as it is, so a key that comes back several times is
      // told each time with the line where it first began.
      auto [first, added] = first_rows.emplace(name.value(), record.line);
      if (!added) read.problems.push_back(file_line_message(input.name, record.line, {0, "", reason::rows_apart(current, first->second)}));
    }
    add_row(key, record.text);
  }
  // No further key follows the last invoice to close it, so it is closed here.
  end_invoice();
  if (!records.failure().empty()) return failed_read();
  return read;
}

}  // namespace

// Keeps a reference to `input`, which must outlive this object. There is one counter per distinct
// key, at the same index as the key.
batch_lines::batch_lines(const batch_input& input)
    : input_(input),
      records_(input.form, input.file, input.name, input.data_from, input.lines_before_data),
      seen_(input.keys ? input.keys->size() : 0) {}

// Needs an input whose keys were set, which a batch refused for a missing header or an overlong
// line may lack. `line` can be reused between calls, but after a false return it may be partly
// filled.
bool batch_lines::next(batch_line& line) {
  content_hasher key;
  if (!input_.table) {
    batch_record record;
    if (!records_.next(record)) return false;
    line.number = record.line;
    line.text = std::move(record.text);
    line.cells = std::move(record.cells);
    key.add(resume_text(line.text));
  } else {
    // The rows of one key, up to the first of the next.
    if (!pending_) {
      batch_record first;
      if (!records_.next(first)) return false;
      pending_ = std::move(first);
    }
    // The pending row was read either just above or by the previous call, which had to read one
    // row too far to see its invoice end.
    line.number = pending_->line;
    // Worked out before the cells are moved into `rows` below; the following rows are compared
    // with this copy.
    line.invoice = row_key(*input_.table, {pending_->line, pending_->cells});
    line.rows.clear();
    line.row_count = 0;
    line.row_bytes = 0;
    for (;;) {
      // Rows past a limit are hashed too, because the first pass hashed them all; leaving them out
      // would make an oversized invoice look like a changed file.
      add_row(key, pending_->text);
      ++line.row_count;
      line.row_bytes += pending_->text.size();
      // Past a limit the rows are counted, not held: the invoice is refused.
      if (line.row_count > max_lines || line.row_bytes > max_invoice_bytes) {
        // The count and bytes only grow within an invoice, so once a limit is passed `rows` stays
        // empty. fill_invoice() takes the empty list as the sign of this.
        line.rows.clear();
      } else {
        line.rows.push_back({pending_->line, std::move(pending_->cells)});
      }
      batch_record row;
      if (!records_.next(row)) {
        // Cleared so that the next call does not give the last row again. On a read failure the
        // rows gathered so far are not given out as a whole invoice.
        pending_.reset();
        if (!records_.failure().empty()) return false;
        break;
      }
      pending_ = std::move(row);
      // On a new key the row stays in `pending_` and opens the next invoice.
      if (row_key(*input_.table, {pending_->line, pending_->cells}) != line.invoice) break;
    }
  }
  const std::vector<std::uint64_t>& keys = *input_.keys;
  // The binary search relies on the keys being sorted and distinct; the index found also picks the
  // counter in seen_.
  const auto at = static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), key.value()) - keys.begin());
  if (at == keys.size() || keys[at] != key.value()) {
    // Not a line the first pass read: the file was written meanwhile.
    changed_ = input_.name + ": changed while it was read";
    return false;
  }
  line.origin.key = key.text();
  // Lines of equal content share a key and are told apart by this number, from 1 in file order:
  // three equal lines get 1, 2 and 3.
  line.origin.seq = ++seen_[at];
  return true;
}

result<batch_read> read_batch(const std::string& file) {
  result<open_file> opened = file == "-" ? copy_of_standard_input(max_invoice_bytes) : open_for_reading(file);
  // A named pipe is read once, as standard input is; the passes read a copy.
  if (opened.ok() && file != "-") opened = readable_at_any_offset(opened.value(), file, max_invoice_bytes);
  if (!opened.ok()) return failed{opened.error()};
  return parse_open_batch(file, opened.value());
}

// Reads the first line on its own to learn the form, then starts again from byte 0. Only a TSV
// without an 'invoice' column is parsed in the loop below; the rest goes to parse_records().
result<batch_read> parse_open_batch(const std::string& name, open_file file) {
  batch_read read;
  batch_input& input = read.input;
  input.name = name;
  input.file = file;
  std::vector<std::uint64_t> keys;
  std::string text;
  bool line_end = false;
  {
    // A first line too long is refused by the pass below.
    file_lines first(file, name, 0, max_invoice_bytes);
    // An empty file gives no line and no failure, so it passes here with an empty text and is
    // judged later.
    if (!first.next(text, line_end) && !first.failure().empty()) return failed{first.failure()};
  }
  input.form = form_of(name, text);
  std::string first_line(without_bom(text));
  drop_carriage_return(first_line);
  if (input.form != batch_form::tsv || names_invoice_column(split_cells(first_line))) {
    result<batch_read> parsed = parse_records(std::move(read), keys);
    if (parsed.ok()) {
      // Duplicates are dropped from the keys but not from the count: hashes 9, 4, 9 leave the keys
      // 4, 9 and a data_line_count of 3.
      std::sort(keys.begin(), keys.end());
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
      keys.shrink_to_fit();
      // `input` refers to the batch that was moved from above, so the keys must be put into the
      // returned one.
      batch_read& done = parsed.value();
      done.input.keys = std::make_shared<const std::vector<std::uint64_t>>(std::move(keys));
    }
    return parsed;
  }
  file_lines lines(file, name, 0, max_invoice_bytes);
  content_hasher whole;
  bool header = true;
  std::size_t line_number = 0;
  while (lines.next(text, line_end)) {
    ++line_number;
    // Hashed before the byte-order mark or a CR is taken off, and with a line end only where the
    // file has one, so the hash follows the bytes as they stand.
    whole.add(text);
    if (line_end) whole.add("\n");
    if (header) {
      header = false;
      std::string_view first = without_bom(text);
      // A file of a byte-order mark alone has no line at all.
      if (first.empty() && !line_end) break;
      std::string cells_text(first);
      drop_carriage_return(cells_text);
      input.identity = batch_hash(resume_text(cells_text));
      // The header's line end is already read, so this is the first byte of data.
      // lines_before_data keeps its default of 1, since a header here is one line.
      input.data_from = lines.offset();
      read_record_header(split_cells(cells_text), 1, read);
      continue;
    }
    drop_carriage_return(text);
    // A blank line, or one of a lone CR, is no data line but has moved line_number on, so the
    // numbers stay those of the file.
    if (text.empty()) continue;
    ++input.data_line_count;
    keys.push_back(key_of(text));
  }
  if (!lines.failure().empty()) return failed{lines.failure()};
  if (lines.too_long()) {
    read.problems.push_back(file_line_message(name, line_number + 1, {0, "", reason::too_long()}));
    return read;
  }
  // The identity is set when the header is read, so an empty one means the loop ended before any
  // header.
  if (input.identity.empty()) {
    read.problems.push_back(name + ": no header line");
    return read;
  }
  input.whole_file_hash = whole.text();
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  keys.shrink_to_fit();
  input.keys = std::make_shared<const std::vector<std::uint64_t>>(std::move(keys));
  return read;
}

// A failure to hold or read the content comes back as a problem, so the caller has one place to
// look.
batch_read parse_batch(const std::string& name, const std::string& content) {
  result<batch_read> parsed = failed{};
  if (result<open_file> file = unnamed_file_holding(content); file.ok()) {
    parsed = parse_open_batch(name, file.value());
  } else {
    parsed = failed{file.error()};
  }
  if (parsed.ok()) return std::move(parsed).value();
  batch_read read;
  read.problems.push_back(parsed.error());
  return read;
}

// A client column is found in two places: client_at for one row per invoice, and the table's own
// column list for a table of lines.
bool batch_input::may_name_clients() const {
  if (form == batch_form::json_lines || client_at) return true;
  return table && std::find(table->columns.begin(), table->columns.end(), client_column) != table->columns.end();
}

// Lays values in order of precedence: the row's cells, then its client, then the profile's due
// days. A wrong cell count, a bad country or a refused client ends it at once with one problem,
// while missing fields are gathered.
std::vector<std::string> fill_line(const batch_input& input, const batch_line& line, const seller_profile& profile,
                                   const client_book& clients, qalo::bz::invoice& record, invoice_amounts& amounts,
                                   issued_invoice& details) {
  const std::vector<field>& columns = input.columns;
  std::vector<std::string> cells = line.cells.empty() ? split_cells(line.text) : line.cells;
  // The two columns taken out of the header are added back, as the row still has their cells: 6
  // record columns with a country and a client need 8 cells. The indexing below relies on this
  // check.
  const std::size_t wanted = columns.size() + (input.country_at ? 1 : 0) + (input.client_at ? 1 : 0);
  if (cells.size() != wanted) {
    return {std::to_string(cells.size()) + " cells where the header has " + std::to_string(wanted)};
  }
  if (input.country_at) {
    std::string given = cells[*input.country_at];
    // Must come before the client's cell is read, because client_at was counted without the
    // country column.
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(*input.country_at));
    if (!given.empty()) {
      std::string country;
      if (std::string refusal = check_country(given, country); !refusal.empty()) {
        return {std::string(country_column) + ": " + refusal};
      }
      details.buyer_country = country;
    }
  }
  std::string client_key;
  if (input.client_at) {
    client_key = cells[*input.client_at];
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(*input.client_at));
  }
  const bool both_vats = std::count(columns.begin(), columns.end(), field::total_vat) +
                            std::count(columns.begin(), columns.end(), field::vat_rate) ==
                        2;
  field_set values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const field_info& info = all_fields()[static_cast<std::size_t>(columns[i])];
    bool vat_column = columns[i] == field::total_vat || columns[i] == field::vat_rate;
    // With both columns present, a rate cell left empty beside a filled total sets the total
    // alone. With just one VAT column, its empty cell is still passed on as given.
    if (both_vats && vat_column && cells[i].empty()) continue;
    values[static_cast<std::size_t>(columns[i])] = field_value{cells[i], std::string(info.column)};
  }
  // Read once, so that the issue date and the due date are worked out from the same day even
  // around midnight.
  const std::string today = today_from_environment();
  lay_issue_date(values, today);
  if (!client_key.empty()) {
    std::string refused = check_client_key(client_key);
    // A malformed key is not looked up, and the refusal below then gives the fault of the key
    // rather than calling it unknown.
    const client_entry* client = refused.empty() ? clients.find(client_key) : nullptr;
    if (client == nullptr) return {std::string(client_column) + ": " + (refused.empty() ? unknown_client(clients, client_key) : refused)};
    lay_client_fields(*client, values, false);
    if (std::string late = lay_client_due_date(*client, values); !late.empty()) return {late};
    // A country given in the row wins; the client's is taken only where the row left it empty.
    if (details.buyer_country.empty()) details.buyer_country = client->country;
    details.client = client_key;
  }
  // Comes after the client's due date, so that the profile's days serve only where neither the row
  // nor the client gave one.
  if (std::string refused = lay_due_date(values, today, profile_due_days(profile)); !refused.empty()) return {refused};
  std::vector<std::string> problems;
  for (field id : {field::due_date, field::client_ref}) {
    if (!values[static_cast<std::size_t>(id)]) {
      problems.push_back(std::string(all_fields()[static_cast<std::size_t>(id)].column) + ": " + reason::missing());
    }
  }
  if (!problems.empty()) return problems;
  problems = fill_record(values, record, amounts);
  // The fit is measured on a filled record, so it is not tried after fill_record() has refused a
  // value.
  if (problems.empty()) {
    if (std::string fit = fit_problem(profile, record, amounts); !fit.empty()) problems.push_back(fit);
  }
  return problems;
}

namespace {

// The texts of an invoice read whole into the record, its amounts and details;
// then, when they are good, checked to fit the profile's template (whose
// refusal is told apart, in `fit`).
std::vector<std::string> fill_whole(invoice_request request, bool has_lines, bool read_well,
                                    const problem_text& where, bool place_all, const seller_profile& profile,
                                    const client_book& clients, qalo::bz::invoice& record, invoice_amounts& amounts,
                                    issued_invoice& details, std::string& fit) {
  const std::string today = today_from_environment();
  lay_issue_date(request.fields, today);
  std::vector<std::string> laid;
  if (read_well) {
    for (const line_problem& problem : lay_request_client(clients, has_lines, request)) laid.push_back(where(problem));
  }
  // Whatever the reader refused, so that a due date the profile gives is
  // not told missing.
  if (std::string refused = lay_due_date(request.fields, today, profile_due_days(profile)); !refused.empty()) {
    laid.push_back(where({0, "due_date", refused}));
  }
  // Stops before the invoice is built, so the caller's record, amounts and details are unchanged
  // on this return, as on the one below.
  if (!laid.empty()) return laid;
  std::map<std::string, std::string> old_form;
  // Taken after the client's values are laid, and only for a request that came without a list of
  // lines and holds exactly one.
  if (read_well && !has_lines && request.lines.size() == 1) old_form = old_form_texts(request.lines.front());
  invoice_to_issue invoice;
  std::vector<std::string> problems = whole_invoice(request, has_lines, old_form, where, place_all, read_well, invoice);
  if (!problems.empty()) return problems;
  record = invoice.record;
  amounts = invoice.amounts;
  // The batch line it came from stays.
  invoice.details.batch = details.batch;
  // Replaces the details whole, so the batch origin is copied across before it and the buyer's
  // country is set after it.
  details = std::move(invoice.details);
  if (!invoice.buyer_country.empty()) details.buyer_country = invoice.buyer_country;
  fit = fit_problem(profile, record, amounts);
  return problems;
}

}  // namespace

// Chooses the reader by the line's form. `placed` tells the caller whether the problems already
// name their file and row.
std::vector<std::string> fill_invoice(const batch_input& input, const batch_line& line, const seller_profile& profile,
                                      const client_book& clients, qalo::bz::invoice& record,
                                      invoice_amounts& amounts, issued_invoice& details, bool& placed) {
  placed = false;
  if (input.form == batch_form::json_lines) {
    // Told after "FILE:LINE: ", by their path alone.
    auto where = [](const line_problem& problem) { return json_message("", problem).substr(2); };
    json_read read = read_invoice_json(line.text);
    std::vector<std::string> problems;
    for (const line_problem& problem : read.problems) problems.push_back(where(problem));
    // Without an object there is no request to fill, so only the reader's problems are told.
    if (!read.object) return problems;
    std::string fit;
    // Runs even after the reader found problems, with read_well false, so that more of them can be
    // told in one go.
    std::vector<std::string> more =
        fill_whole(read.request, read.has_lines, problems.empty(), where, false, profile, clients, record, amounts,
                   details, fit);
    problems.insert(problems.end(), more.begin(), more.end());
    if (!fit.empty()) problems.push_back(fit);
    return problems;
  }
  if (!input.table) return fill_line(input, line, profile, clients, record, amounts, details);
  if (line.rows.empty()) {
    // Its rows were too many or too long to be held.
    placed = true;
    // When both limits are passed, the number of lines is the reason told.
    const std::string why = line.row_count > max_lines ? reason::too_many_lines(line.row_count) : reason::too_large();
    return {row_message(input.name, line.number, line.invoice, {0, "", why})};
  }
  std::vector<std::string> problems;
  rows_invoice gathered(input.name, *input.table, line.invoice);
  for (const table_row& row : line.rows) gathered.add(row, problems);
  const row_invoice invoice = gathered.finish(problems);
  // Set before the return below, since problems from gathering the rows already carry their place.
  placed = true;
  if (!problems.empty()) return problems;
  auto where = [&input, &invoice](const line_problem& problem) {
    const std::size_t row = problem.line > 0 ? invoice.rows[problem.line - 1] : invoice.rows.front();
    return row_message(input.name, row, invoice.key, problem);
  };
  std::string fit;
  problems = fill_whole(invoice.request, true, true, where, true, profile, clients, record, amounts, details, fit);
  if (!problems.empty()) return problems;
  // What the template cannot hold is of the invoice: told at its first row.
  placed = false;
  if (!fit.empty()) problems.push_back(fit);
  return problems;
}

}  // namespace qalo::invoice_tool
