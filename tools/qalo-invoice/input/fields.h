#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/input/field_id.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {

// How a field is named in each place it can come from. `flag` is empty for
// the address lines, which share the repeatable "--addr".
struct field_info {
  field id;
  std::string_view column;  // batch column name, e.g. "total_vat"
  std::string_view flag;    // issue option, e.g. "--vat"
  std::string_view env;     // environment default, e.g. "QALO_INVOICE_VAT"
  bool required;            // must be given and not be empty
  bool amount;              // parsed with parse_pence
};

// The eleven fields, in the order of `field`.
const std::array<field_info, field_count>& all_fields();

// The field whose column name is `column`, if any.
std::optional<field> field_by_column(std::string_view column);

// One given value and where it came from ("--subtotal",
// "QALO_INVOICE_SUBTOTAL", "subtotal"), so that a refusal can name it.
struct field_value {
  std::string text;
  std::string source;
};

// The values given for one invoice; a field that was not given is empty.
using field_set = std::array<std::optional<field_value>, field_count>;

// Fills the record's fields and `amounts` from `values`. Exactly one of
// total_vat and vat_rate must be given; with vat_rate the VAT is
// vat_from_rate() of the subtotal, and the rate is kept in `amounts`; with
// total_vat the rate kept is rate_of() the two, if any. Returns one message
// per problem, in field order; the record is of no use when there is any:
// - a required field not given: "missing --client-ref (or
//   QALO_INVOICE_CLIENT_REF)";
// - a required text given empty: "<source>: must not be empty";
// - an amount that parse_pence refuses, the empty text included:
//   "<source>: '<text>' <reason>", e.g. "--subtotal: '12,5' is not a
//   decimal number", "--vat: '10.123' has more than two decimals";
// - a rate that parse_rate refuses: "--vat-rate: '0' is not above 0 and at
//   most 100";
// - neither VAT given: "missing --vat or --vat-rate (or QALO_INVOICE_VAT or
//   QALO_INVOICE_VAT_RATE)"; both: "give either --vat or --vat-rate, not
//   both" (the sources' names);
// - a text that text_problem() refuses: "<source>: <reason>", e.g.
//   "--tag: is longer than 64 characters";
// - last, when the file tag and due date are good texts each but
//   file_name_problem() refuses them: "--tag and --due-date: <reason>"
//   (the due date's source alone without a tag).
std::vector<std::string> fill_record(const field_set& values, qalo::bz::invoice& record, invoice_amounts& amounts);

}  // namespace qalo::invoice_tool
