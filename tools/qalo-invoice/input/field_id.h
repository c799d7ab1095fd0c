#pragma once
#include <cstddef>

namespace qalo::invoice_tool {

// The fields a user can give: the record's, in the record's order, then
// the VAT rate, which stands in for total_vat. Their column names are the
// record's field names, and vat_rate.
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
  vat_rate,
};
constexpr std::size_t field_count = 11;

}  // namespace qalo::invoice_tool
