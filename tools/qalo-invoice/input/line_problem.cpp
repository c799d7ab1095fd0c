#include "qalo-invoice/input/line_problem.h"

#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/input/input_limits.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {
namespace {

// "4 MiB (4194304 bytes)".
std::string invoice_bytes_text() {
  // Shifting by 20 divides by 1048576 and drops the remainder, so 4194304 gives 4. The MiB figure
  // is exact only while the limit is a whole number of them.
  return std::to_string(max_invoice_bytes >> 20) + " MiB (" + std::to_string(max_invoice_bytes) + " bytes)";
}

// Gives nothing for an empty suggestion, so callers append it without a test. The leading space
// belongs to this text.
std::string did_you_mean(const std::string& suggestion) {
  return suggestion.empty() ? "" : " (did you mean " + suggestion + "?)";
}

}  // namespace

namespace reason {
std::string missing() { return "must be given"; }
std::string empty() { return "must not be empty"; }
std::string not_above_zero(std::string_view text) { return quoted_value(text) + " is not above 0"; }
// read_line() uses this for 0 and below; a discount of 100 or more already fails on its count of
// digits.
std::string not_a_discount(std::string_view text) { return quoted_value(text) + " is not above 0 and below 100"; }
std::string unknown_unit(std::string_view text, const std::string& suggestion) {
  return quoted_value(text) + " is not a known unit code" + did_you_mean(suggestion);
}
std::string not_true_or_false(std::string_view text) { return quoted_value(text) + " is not true or false"; }
std::string vat_choice_missing() { return "give one of vat_rate, zero_rated and exempt"; }
std::string vat_choice_twice() { return "give only one of vat_rate, zero_rated and exempt"; }
std::string only_without_lines() { return "is only for an invoice without lines"; }
std::string vat_amount_and_rate() { return "give either total_vat or vat_rate, not both"; }
std::string vat_amount_missing() { return "missing total_vat or vat_rate"; }

// Both factors can be good on their own, so this shows only once they are multiplied: 0.001 x 2 is
// 0.002, which rounds to 0.00.
std::string net_rounds_to_zero(std::string_view quantity, std::string_view price) {
  return std::string(quantity) + " x " + std::string(price) + " is 0.00 after rounding to the penny";
}
std::string above_max(std::string_view what) { return std::string(what) + " is above " + pence_text(max_pence); }
std::string no_lines() { return "has no lines"; }
// The 500 is part of the wording here, so it has to change together with the limit it tells.
std::string too_many_lines(std::size_t count) { return "has " + std::to_string(count) + " lines, at most 500"; }
// A standard-rated line can still come to nothing, as 20% of 0.02 is 0.004. Without such a line
// there was no VAT to round, which needs another explanation.
std::string vat_totals_zero(bool any_standard) {
  return any_standard ? "the VAT totals 0.00 after rounding to the penny, which an invoice cannot carry"
                      : "the VAT totals 0.00 (every line is zero-rated or exempt), which an invoice cannot carry";
}
std::string exempt_reasons_differ() { return "the exempt lines give different reasons; an invoice carries one"; }
std::string fixed_vat_with_lines() { return "a VAT given as an amount is for an invoice of one line only"; }

std::string not_json(std::string_view detail) { return "is not valid JSON: " + std::string(detail); }
std::string unknown_key(const std::string& suggestion) { return "unknown key" + did_you_mean(suggestion); }
std::string given_twice() { return "given twice"; }
std::string must_be(std::string_view what) { return "must be " + std::string(what); }
std::string too_deep() {
  return "has arrays or objects nested more than " + std::to_string(max_json_depth) + " deep";
}

std::string too_large() { return "is larger than " + invoice_bytes_text() + ", the most an invoice may take"; }
std::string too_long() { return "is longer than " + invoice_bytes_text() + ", the most a line may be"; }

std::string unclosed_quote() { return "a quoted cell is not closed by the end of the file"; }
std::string after_quote() { return "text after the closing quote of a cell"; }
std::string quote_in_cell() { return "a quote inside a cell that does not start with one"; }
std::string unknown_column(std::string_view name, const std::string& suggestion) {
  return "unknown column " + quoted_value(name) + did_you_mean(suggestion);
}
std::string column_twice(std::string_view name) { return "column " + quoted_value(name) + " given twice"; }
std::string missing_column(std::string_view name) { return "missing column " + quoted_value(name); }
std::string column_without_lines(std::string_view name) {
  return "column " + quoted_value(name) + " is only for files without an 'invoice' column";
}
std::string column_needs_invoice(std::string_view name) {
  return "column " + quoted_value(name) + " is only for files with an 'invoice' column";
}
std::string no_header() { return "no header line"; }
std::string cell_count(std::size_t cells, std::size_t header) {
  return std::to_string(cells) + " cells where the header has " + std::to_string(header);
}
// `first_row` is the file's line where the first value stood, not the line of the row being
// refused.
std::string differs(std::string_view text, std::string_view first, std::size_t first_row) {
  return quoted_value(text) + " differs from " + quoted_value(first) + " on line " + std::to_string(first_row);
}
std::string rows_apart(std::string_view invoice, std::size_t first_row) {
  return "invoice " + std::string(invoice) + " began on line " + std::to_string(first_row) + ": its rows must be together";
}
}  // namespace reason

// GoogleTest prints a line_problem through this when a comparison fails. Unlike the messages
// below, it writes the line and field even when they are 0 and empty.
std::ostream& operator<<(std::ostream& out, const line_problem& problem) {
  return out << "line " << problem.line << ", " << problem.field << ": " << problem.reason;
}

std::string option_message(const line_problem& problem) {
  std::string flag = problem.field;
  for (char& c : flag) {
    if (c == '_') c = '-';
  }
  std::string text = problem.line > 0 ? "--item " + std::to_string(problem.line) + ": " : "";
  if (!flag.empty()) text += "--" + flag + ": ";
  return text + problem.reason;
}

std::string json_message(std::string_view where, const line_problem& problem) {
  std::string path = problem.line > 0 ? "lines[" + std::to_string(problem.line - 1) + "]" : "";
  // The dot is added only after a line's path, so a key of the invoice stands alone, as "note".
  // The field may be an unknown key taken from the input, hence visible_text().
  if (!problem.field.empty()) path += (path.empty() ? "" : ".") + visible_text(problem.field);
  std::string text(where);
  text += ": ";
  if (!path.empty()) text += path + ": ";
  return text + problem.reason;
}

// The place comes from `row`, a line of the file; problem.line is not used, so the caller must
// first find the row that belongs to it.
std::string row_message(std::string_view file, std::size_t row, std::string_view invoice,
                        const line_problem& problem) {
  std::string text = "line " + std::to_string(row) + " of invoice " + std::string(invoice) + " in " + std::string(file) + ": ";
  if (!problem.field.empty()) text += visible_text(problem.field) + ": ";
  return text + problem.reason;
}

std::string file_line_message(std::string_view file, std::size_t row, const line_problem& problem) {
  std::string text = std::string(file) + ":" + std::to_string(row) + ": ";
  // With an empty field the reason follows the place directly, as in "f.tsv:3: missing total_vat
  // or vat_rate".
  if (!problem.field.empty()) text += visible_text(problem.field) + ": ";
  return text + problem.reason;
}

}  // namespace qalo::invoice_tool
