#pragma once
#include <string>
#include <string_view>

namespace qalo::invoice_tool {

// Result of reading an amount: `error` is empty on success and then `value`
// holds the amount; otherwise `error` says why the text was refused (it does
// not repeat the text).
struct amount_result {
  double value = 0;
  std::string error;
};

// Reads an amount strictly and independently of any locale. The whole text
// must be an optional '-', one or more digits, and optionally a '.' followed
// by one or more digits ("12.50", "-3", "0.5"). Anything else ("12,5", "1e",
// "abc", "", " 12", "+3", ".5", "inf", "nan") is refused, and so is a number
// too large for a double.
amount_result parse_amount(std::string_view text);

}  // namespace qalo::invoice_tool
