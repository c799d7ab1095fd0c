#pragma once
#include <string_view>

namespace qalo::invoice_tool {

// The invoice library's own template (invoice/template.svg, built into the
// tool): only the library's eleven tokens, so the library's plain
// generate_svg() and generate_pdf() fill all of it.
std::string_view library_template();

}  // namespace qalo::invoice_tool
