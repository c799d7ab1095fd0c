#pragma once
#include <string_view>

namespace qalo::invoice_tool {

// The --help text of a command ("init", "issue", "batch", "list"), or of
// the tool itself for any other name.
std::string_view help_text(std::string_view command);

}  // namespace qalo::invoice_tool
