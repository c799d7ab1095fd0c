#pragma once
#include <string_view>

namespace qalo::invoice_tool {

// The tool's own invoice template (invoice_template.svg, built into the
// tool): the library's tokens plus the seller, payment and VAT rate tokens
// that make_tool_tokens() fills.
std::string_view tool_template();

}  // namespace qalo::invoice_tool
