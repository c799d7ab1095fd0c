#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/cli/command.h"

namespace qalo::invoice_tool {

// A text made safe for a roff line: each '\' becomes "\e", each '-' "\-",
// and a line starting with '.' or '\'' starts with "\&" first.
std::string roff_escaped(std::string_view text);

// The manual page qalo-invoice(1) in man(7) form, for `version`: the
// synopsis of each command, the tool's description, one section per
// command holding its help text as --help writes it (without the usage
// line, kept as written), the exit status and the variables the options
// name.
std::string man_page(const std::vector<const command_def*>& commands, std::string_view version);

}  // namespace qalo::invoice_tool
