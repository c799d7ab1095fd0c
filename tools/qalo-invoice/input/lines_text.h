#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/input/invoice_lines.h"
#include "qalo-invoice/io/result.h"

// The lines of an issued invoice as the ledger keeps them: one compact
// text that reads back to exactly the same lines.
namespace qalo::invoice_tool {

// `lines` as a JSON array of line objects (docs/invoice-json.md) on one
// line, every value a string but zero_rated's (true), keys in the order
// description, qty, unit, price, discount (only when there is one), then
// vat_rate, zero_rated or exempt:
//   [{"description":"Oak","qty":"14","unit":"MTR","price":"12.4","vat_rate":"20"}]
// Decimals are written without trailing zeros (scaled_text(), rate_text()).
// A line with a VAT fixed as an amount (the old form's) has no such form;
// the caller never gives one.
std::string lines_text(const std::vector<invoice_line>& lines);

// The lines of a text that lines_text() wrote. Anything else, a text that
// reads as lines but is not in lines_text()'s exact form included, is
// refused with the first problem found.
result<std::vector<invoice_line>> read_lines_text(std::string_view text);

}  // namespace qalo::invoice_tool
