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

// The header's column names, or problems at line `header_line`.
std::vector<std::string> read_header(const table_row& header, std::vector<line_problem>& problems) {
  std::vector<std::string> known = invoice_keys();
  for (const auto* more : {&line_keys(), &old_form_keys()}) known.insert(known.end(), more->begin(), more->end());
  known.emplace_back(invoice_column);
  std::vector<std::string> columns;
  for (const std::string& cell : header.cells) {
    if (!is_in(known, cell)) {
      problems.push_back({0, "", reason::unknown_column(cell, nearest(cell, std::vector<std::string_view>(known.begin(), known.end())))});
    } else if (is_in(columns, cell)) {
      problems.push_back({0, "", reason::column_twice(cell)});
    }
    columns.push_back(cell);
  }
  const bool grouped = is_in(columns, invoice_column);
  for (const std::string& column : columns) {
    if (grouped && is_in(old_form_keys(), column) && column != "vat_rate") {
      problems.push_back({0, "", reason::column_without_lines(column)});
    } else if (!grouped && is_in(line_keys(), column) && column != "vat_rate") {
      problems.push_back({0, "", reason::column_needs_invoice(column)});
    }
  }
  const std::vector<std::string> required =
      grouped ? std::vector<std::string>{"description", "qty", "price"} : std::vector<std::string>{"concept", "subtotal"};
  for (const std::string& column : required) {
    if (!is_in(columns, column)) problems.push_back({0, "", reason::missing_column(column)});
  }
  return columns;
}

// An invoice being gathered from its rows.
struct gathering {
  row_invoice invoice;
  std::map<std::string, std::string> texts;
  std::map<std::string, std::size_t> text_rows;  // the row each invoice text was first given on
  std::vector<line_texts> lines;
};

}  // namespace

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
  std::vector<line_problem> header_problems;
  const std::vector<std::string> columns = read_header(table.rows.front(), header_problems);
  for (const line_problem& p : header_problems) out.problems.push_back(file_line_message(file, table.rows.front().line, p));
  if (!out.problems.empty()) return out;

  const bool grouped = is_in(columns, invoice_column);
  std::vector<gathering> invoices;
  for (std::size_t r = 1; r < table.rows.size(); ++r) {
    const table_row& row = table.rows[r];
    if (std::all_of(row.cells.begin(), row.cells.end(), [](const std::string& c) { return c.empty(); })) continue;
    if (row.cells.size() != columns.size()) {
      out.problems.push_back(file_line_message(file, row.line, {0, "", reason::cell_count(row.cells.size(), columns.size())}));
      continue;
    }
    std::string key;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (columns[c] == invoice_column) key = row.cells[c];
    }
    if (grouped && key.empty()) {
      out.problems.push_back(file_line_message(file, row.line, {0, std::string(invoice_column), reason::empty()}));
      continue;
    }
    auto found = std::find_if(invoices.begin(), invoices.end(), [&](const gathering& g) { return g.invoice.key == key; });
    if (!grouped || found == invoices.end()) {
      invoices.emplace_back();
      invoices.back().invoice.key = key;
      found = invoices.end() - 1;
    }
    gathering& invoice = *found;
    invoice.invoice.rows.push_back(row.line);
    line_texts line;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::string& column = columns[c];
      const std::string& cell = row.cells[c];
      if (cell.empty() || column == invoice_column) continue;
      if (grouped && is_in(line_keys(), column)) {
        line[column] = cell;
      } else if (auto first = invoice.texts.find(column); first == invoice.texts.end()) {
        invoice.texts[column] = cell;
        invoice.text_rows[column] = row.line;
      } else if (first->second != cell) {
        out.problems.push_back(
            row_message(file, row.line, key, {0, column, reason::differs(cell, first->second, invoice.text_rows[column])}));
      }
    }
    if (grouped) invoice.lines.push_back(std::move(line));
  }

  for (gathering& g : invoices) {
    std::vector<line_problem> problems;
    g.invoice.request = build_request(g.texts, grouped ? std::optional(g.lines) : std::nullopt, problems);
    for (const line_problem& p : problems) {
      const std::size_t row = p.line > 0 ? g.invoice.rows[p.line - 1] : g.invoice.rows.front();
      out.problems.push_back(grouped ? row_message(file, row, g.invoice.key, p) : file_line_message(file, row, p));
    }
    out.invoices.push_back(std::move(g.invoice));
  }
  return out;
}

}  // namespace qalo::invoice_tool
