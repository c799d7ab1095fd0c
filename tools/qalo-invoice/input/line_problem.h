#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

// The one shape of a problem with an invoice of lines, and every text of
// those problems. Whoever reads an invoice says what is wrong and with
// which field; the caller, who knows where the invoice came from, adds the
// where (an option, a JSON path, a file's line) with the composers below.
namespace qalo::invoice_tool {

struct line_problem {
  std::size_t line = 0;  // the invoice's line, from 1; 0 for the invoice itself
  std::string field;     // the key, e.g. "qty"; "" for the line or invoice as a whole
  std::string reason;    // e.g. "'1.23456' has more than 4 decimals"

  bool operator==(const line_problem& other) const {
    return line == other.line && field == other.field && reason == other.reason;
  }
};

// For test failures: "line 2, qty: REASON".
std::ostream& operator<<(std::ostream& out, const line_problem& problem);

// The reasons, each worded to follow "FIELD: " (or the where alone).
namespace reason {
// Of a field's value.
std::string missing();                                         // "must be given"
std::string empty();                                           // "must not be empty"
std::string not_above_zero(std::string_view text);             // "'0' is not above 0"
std::string not_a_discount(std::string_view text);             // "'100' is not above 0 and below 100"
std::string unknown_unit(std::string_view text, const std::string& suggestion);
// "'HRS' is not a known unit code (did you mean HUR?)", without the
// parenthesis when there is no suggestion.
std::string not_true_or_false(std::string_view text);          // "'maybe' is not true or false"
std::string vat_choice_missing();  // "give one of vat_rate, zero_rated and exempt"
std::string vat_choice_twice();    // "give only one of vat_rate, zero_rated and exempt"
std::string only_without_lines();  // "is only for an invoice without lines"
std::string vat_amount_and_rate();  // "give either total_vat or vat_rate, not both"
std::string vat_amount_missing();   // "missing total_vat or vat_rate"

// Of a line's or an invoice's amounts.
std::string net_rounds_to_zero(std::string_view quantity, std::string_view price);
// "0.0001 x 1 is 0.00 after rounding to the penny"
std::string above_max(std::string_view what);   // "the net total is above 999999999999.99"
std::string no_lines();                         // "has no lines"
std::string too_many_lines(std::size_t count);  // "has 501 lines, at most 500"
std::string vat_totals_zero(bool any_standard);
// "the VAT totals 0.00 (every line is zero-rated or exempt), which an
// invoice cannot carry" or, with a standard-rated line, "the VAT totals 0.00
// after rounding to the penny, which an invoice cannot carry"
std::string exempt_reasons_differ();  // "the exempt lines give different reasons; an invoice carries one"
std::string fixed_vat_with_lines();   // "a VAT given as an amount is for an invoice of one line only"

// Of a JSON document.
std::string not_json(std::string_view detail);  // "is not valid JSON: DETAIL"
std::string unknown_key(const std::string& suggestion);  // "unknown key (did you mean qty?)"
std::string given_twice();                      // "given twice"
std::string must_be(std::string_view what);     // "must be a string", must_be("an object")
std::string too_deep();  // "has arrays or objects nested more than 64 deep"

// Of what is read, past input_limits.h.
std::string too_large();  // "is larger than 4 MiB (4194304 bytes), the most an invoice may take"
std::string too_long();   // "is longer than 4 MiB (4194304 bytes), the most a line may be"

// Of a table of rows.
std::string unclosed_quote();    // "a quoted cell is not closed by the end of the file"
std::string after_quote();       // "text after the closing quote of a cell"
std::string quote_in_cell();     // "a quote inside a cell that does not start with one"
std::string unknown_column(std::string_view name, const std::string& suggestion);
// "unknown column 'qtty' (did you mean qty?)"
std::string column_twice(std::string_view name);  // "column 'qty' given twice"
std::string missing_column(std::string_view name);  // "missing column 'description'"
std::string column_without_lines(std::string_view name);
// "column 'subtotal' is only for files without an 'invoice' column"
std::string column_needs_invoice(std::string_view name);
// "column 'qty' is only for files with an 'invoice' column"
std::string no_header();  // "no header line"
std::string cell_count(std::size_t cells, std::size_t header);  // "3 cells where the header has 5"
std::string differs(std::string_view text, std::string_view first, std::size_t first_row);
// "'Bob' differs from 'Rob' on line 3"
std::string rows_apart(std::string_view invoice, std::size_t first_row);
// "invoice A7 began on line 3: its rows must be together"
}  // namespace reason

// "--item 3: --qty: REASON" (line 3, field "qty"), "--item 3: REASON" (no
// field), "--client-ref: REASON" (the invoice's field), "REASON".
std::string option_message(const line_problem& problem);

// "WHERE: lines[2].qty: REASON" (line 3: the path counts from 0), "WHERE:
// lines[2]: REASON", "WHERE: client_ref: REASON", "WHERE: REASON"; WHERE is
// a file's name, or "FILE:LINE" for a line of a JSON Lines file.
std::string json_message(std::string_view where, const line_problem& problem);

// "line 4 of invoice A7 in FILE: qty: REASON" (`row` is the file's line the
// problem is on, `invoice` the key of the row's invoice), or "line 4 of
// invoice A7 in FILE: REASON" when no field is named.
std::string row_message(std::string_view file, std::size_t row, std::string_view invoice,
                        const line_problem& problem);

// "FILE:4: qty: REASON", as today's one-row-per-invoice files are told.
std::string file_line_message(std::string_view file, std::size_t row, const line_problem& problem);

}  // namespace qalo::invoice_tool
