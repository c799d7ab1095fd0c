#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qalo::invoice_tool::einvoice {

// `pence` as a decimal amount with exactly two decimals: 1 -> "0.01",
// 123456 -> "1234.56", -5 -> "-0.05". Integer arithmetic only, so every
// value of std::int64_t is written exactly.
std::string pence_text(std::int64_t pence);

// Whether `text` is a plain non-negative decimal: one or more digits,
// optionally followed by "." and one or more digits ("20", "17.5").
bool is_plain_decimal(std::string_view text);

}  // namespace qalo::invoice_tool::einvoice
