#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "qalo-invoice/io/result.h"

// Amounts of VAT by standard rate, as one word of a ledger line.
namespace qalo::invoice_tool {

// Pence of VAT by rate in basis points.
using vat_by_rate = std::map<std::int64_t, std::int64_t>;

// "20:2.00,5:0.49": each rate as rate_text() writes it, highest first, a
// colon and its VAT as pence_text() writes it; "" for none.
std::string vat_by_rate_text(const vat_by_rate& amounts);

// The amounts of a text that vat_by_rate_text() wrote, of one rate or more,
// none negative. Anything else, a text that reads but is not in that exact
// form included, fails with "is not RATE:VAT, ... as the tool writes them".
result<vat_by_rate> read_vat_by_rate(std::string_view text);

}  // namespace qalo::invoice_tool
