#pragma once
#include <string_view>

namespace qalo::invoice_tool {

// The project's default invoice template, built into the tool so that
// `init` works wherever the tool is installed. Its source is generated from
// the library's template.svg at build time.
std::string_view default_template();

}  // namespace qalo::invoice_tool
