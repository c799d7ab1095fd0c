/*
 * Turns a parsed table into invoices, collecting messages instead of stopping at the first bad
 * row. The header is checked first, since its columns decide between grouped rows and one invoice
 * per row, and a faulty header ends the reading. Rows then pass blank_row() and row_fault() before
 * rows_invoice::add() gathers their texts; finish() hands these to build_request() and maps its
 * line numbers back to file lines.
 */
#include "qalo-invoice/input/invoice_rows.h"

#include <algorithm>
#include <map>
#include <optional>

#include "qalo-invoice/cli/suggest.h"

namespace qalo::invoice_tool {
namespace {

constexpr std::string_view invoice_column = "invoice";

bool is_in(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

table_header read_table_header(std::string_view file, const table_row& header) {
  std::vector<std::string> known = invoice_keys();
  for (const auto* more : {&line_keys(), &old_form_keys()}) known.insert(known.end(), more->begin(), more->end());
  known.emplace_back(invoice_column);
  table_header out;
  std::vector<line_problem> problems;
  std::vector<std::string>& columns = out.columns;
  for (const std::string& cell : header.cells) {
    if (!is_in(known, cell)) {
      problems.push_back({0, "", reason::unknown_column(cell, nearest(cell, std::vector<std::string_view>(known.begin(), known.end())))});
    } else if (is_in(columns, cell)) {
      problems.push_back({0, "", reason::column_twice(cell)});
    }
    // Faulty columns are kept as well, so that column positions still match the cells and the
    // checks below see the whole header.
    columns.push_back(cell);
  }
  out.grouped = is_in(columns, invoice_column);
  for (const std::string& column : columns) {
    // vat_rate belongs to both forms, so it is exempt from both refusals.
    if (out.grouped && is_in(old_form_keys(), column) && column != "vat_rate") {
      problems.push_back({0, "", reason::column_without_lines(column)});
    } else if (!out.grouped && is_in(line_keys(), column) && column != "vat_rate") {
      problems.push_back({0, "", reason::column_needs_invoice(column)});
    }
  }
  // The old form's VAT columns are not required here: build_request() tells of a row that gives
  // neither.
  const std::vector<std::string> required = out.grouped ? std::vector<std::string>{"description", "qty", "price"}
                                                        : std::vector<std::string>{"concept", "subtotal"};
  for (const std::string& column : required) {
    if (!is_in(columns, column)) problems.push_back({0, "", reason::missing_column(column)});
  }
  for (const line_problem& p : problems) out.problems.push_back(file_line_message(file, header.line, p));
  return out;
}

bool blank_row(const table_row& row) {
  return std::all_of(row.cells.begin(), row.cells.end(), [](const std::string& c) { return c.empty(); });
}

std::string row_fault(std::string_view file, const table_header& header, const table_row& row) {
  // This count must be checked before add(), which indexes the row's cells by column.
  if (row.cells.size() != header.columns.size()) {
    return file_line_message(file, row.line, {0, "", reason::cell_count(row.cells.size(), header.columns.size())});
  }
  if (header.grouped && row_key(header, row).empty()) {
    return file_line_message(file, row.line, {0, std::string(invoice_column), reason::empty()});
  }
  return "";
}

std::string row_key(const table_header& header, const table_row& row) {
  for (std::size_t c = 0; c < header.columns.size() && c < row.cells.size(); ++c) {
    if (header.columns[c] == invoice_column) return row.cells[c];
  }
  return "";
}

// The header is held by reference and must outlive this object.
rows_invoice::rows_invoice(std::string_view file, const table_header& header, std::string key)
    : file_(file), header_(header) {
  invoice_.key = std::move(key);
}

void rows_invoice::add(const table_row& row, std::vector<std::string>& problems) {
  const std::vector<std::string>& columns = header_.columns;
  invoice_.rows.push_back(row.line);
  line_texts line;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string& column = columns[c];
    const std::string& cell = row.cells[c];
    if (cell.empty() || column == invoice_column) continue;
    if (header_.grouped && is_in(line_keys(), column)) {
      // Empty cells were skipped above, so read_line() sees them as keys not given.
      line[column] = cell;
    } else if (auto first = texts_.find(column); first == texts_.end()) {
      texts_[column] = cell;
      text_rows_[column] = row.line;
    } else if (first->second != cell) {
      problems.push_back(
          row_message(file_, row.line, invoice_.key, {0, column, reason::differs(cell, first->second, text_rows_[column])}));
    }
  }
  // Pushed even when no line column was filled, so that lines_[i] stays the line of rows[i].
  if (header_.grouped) lines_.push_back(std::move(line));
}

row_invoice rows_invoice::finish(std::vector<std::string>& problems) {
  std::vector<line_problem> found;
  invoice_.request = build_request(texts_, header_.grouped ? std::optional(lines_) : std::nullopt, found);
  for (const line_problem& p : found) {
    const std::size_t row = p.line > 0 ? invoice_.rows[p.line - 1] : invoice_.rows.front();
    problems.push_back(header_.grouped ? row_message(file_, row, invoice_.key, p) : file_line_message(file_, row, p));
  }
  // The invoice is moved out, so finish() is for one call, after the last add().
  return std::move(invoice_);
}

rows_read read_invoice_rows(std::string_view file, const table_read& table) {
  rows_read out;
  if (!table.error.empty()) {
    out.problems.push_back(file_line_message(file, table.error_line, {0, "", table.error}));
    return out;
  }
  if (table.rows.empty()) {
    out.problems.push_back(std::string(file) + ": " + reason::no_header());
    return out;
  }
  const table_header header = read_table_header(file, table.rows.front());
  out.problems = header.problems;
  if (!out.problems.empty()) return out;

  std::vector<rows_invoice> invoices;
  for (std::size_t r = 1; r < table.rows.size(); ++r) {
    const table_row& row = table.rows[r];
    // Blank rows go first, or they would be refused for an empty key or a short count of cells.
    if (blank_row(row)) continue;
    if (std::string fault = row_fault(file, header, row); !fault.empty()) {
      out.problems.push_back(fault);
      // A refused row is left out of its invoice, so the invoices are to be used only when
      // `problems` is empty.
      continue;
    }
    const std::string key = row_key(header, row);
    auto found = std::find_if(invoices.begin(), invoices.end(), [&](const rows_invoice& g) { return g.key() == key; });
    // Without an 'invoice' column the keys are all "", so the search result is ignored and the row
    // starts its own invoice.
    if (!header.grouped || found == invoices.end()) {
      invoices.emplace_back(file, header, key);
      // emplace_back() may move the vector's storage, so the iterator is taken anew.
      found = invoices.end() - 1;
    }
    found->add(row, out.problems);
  }
  for (rows_invoice& invoice : invoices) out.invoices.push_back(invoice.finish(out.problems));
  return out;
}

}  // namespace qalo::invoice_tool
