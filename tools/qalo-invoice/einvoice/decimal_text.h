#pragma once
#include <cstdint>
#include <optional>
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

// A plain decimal with at most `places` decimals as a whole number of
// 10^-places: ("12.4", 4) -> 124000. nullopt when `text` is not a plain
// decimal, has more decimals, or the value is 10^18 or more.
std::optional<std::int64_t> scaled_decimal(std::string_view text, int places);

// Whether `pence` is a x b / divisor rounded to the nearest penny, a tie
// either way; exact for all non-negative inputs (divisor above zero).
bool is_rounding_of(std::int64_t pence, std::int64_t a, std::int64_t b, std::int64_t divisor);

// a x b / divisor rounded to the nearest whole number, a tie upwards, for
// non-negative inputs; a result past the largest std::int64_t is held at it.
std::int64_t rounded_product(std::int64_t a, std::int64_t b, std::int64_t divisor);

}  // namespace qalo::invoice_tool::einvoice
