#pragma once
#include <cstdint>
#include <string>

namespace qalo::invoice_tool {

// Reads an invoice number given on the command line: plain decimal digits
// only (no sign, no blanks), at most what 64 bits hold. False otherwise.
bool read_invoice_number(const std::string& text, std::uint64_t& number);

}  // namespace qalo::invoice_tool
