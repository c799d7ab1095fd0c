#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/invoice.h"

namespace qalo::invoice_tool {

// The record fields a user can give, in the record's order. Their column
// names are the record's field names.
enum class field : std::size_t {
  issue_date,
  due_date,
  client_ref,
  cli_addr1,
  cli_addr2,
  cli_addr3,
  concept,
  subtotal,
  total_vat,
  file_tag,
};
constexpr std::size_t field_count = 10;

// How a field is named in each place it can come from. `flag` is empty for
// the address lines, which share the repeatable "--addr".
struct field_info {
  field id;
  std::string_view column;  // batch column name, e.g. "total_vat"
  std::string_view flag;    // issue option, e.g. "--vat"
  std::string_view env;     // environment default, e.g. "QALO_INVOICE_VAT"
  bool required;            // must be given and not be empty
  bool amount;              // parsed with parse_amount
};

// The ten fields, in the order of `field`.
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

// Fills the record's fields from `values`. Returns one message per problem,
// in field order; the record is of no use when there is any:
// - a required field not given: "missing --client-ref (or
//   QALO_INVOICE_CLIENT_REF)";
// - a required text given empty: "<source>: must not be empty";
// - an amount that parse_amount refuses, the empty text included:
//   "<source>: '<text>' is <reason>", e.g. "--subtotal: '12,5' is not a
//   decimal number";
// - a text that text_problem() refuses: "<source>: <reason>", e.g.
//   "--tag: is longer than 64 bytes".
std::vector<std::string> fill_record(const field_set& values, qalo::bz::invoice& record);

}  // namespace qalo::invoice_tool
