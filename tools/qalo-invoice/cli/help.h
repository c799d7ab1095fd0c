#pragma once
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"

namespace qalo::invoice_tool {

// The text of "qalo-invoice NAME --help" for `command`.
std::string help_text(const command_def& command);

// The lines of the command's options as its help lists them: the option
// and its value in a column 21 wide, the description, and the variable
// that gives its default as the command's env_layout says.
std::string options_text(const command_def& command);

// The text of "qalo-invoice --help": the usage, the list of `commands`
// with their usage and summary, and the conventions all commands share.
std::string tool_help_text(const std::vector<const command_def*>& commands);

// One usage line per command, "qalo-invoice NAME USAGE", then those of
// "help [COMMAND]" and "--version".
std::string synopsis_text(const std::vector<const command_def*>& commands);

// The description of the tool and the lines on exit status, shared by the
// tool's help and its manual page.
extern const char* const tool_description;
extern const char* const exit_status_text;

}  // namespace qalo::invoice_tool
