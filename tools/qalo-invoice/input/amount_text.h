#pragma once
#include <string>

namespace qalo::invoice_tool {

// An amount for people to read: plain decimal notation (never scientific)
// with up to 15 significant digits and no trailing zeros, the way the
// invoice shows it, so a sum such as 1234.56 + 0.1 reads "1234.66".
// Examples: 1000000 -> "1000000", 0.0000001 -> "0.0000001", -5.25 ->
// "-5.25", 0 -> "0". NaN and infinities are "nan", "inf" and "-inf".
std::string amount_text(double amount);

}  // namespace qalo::invoice_tool
