#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/cli/command.h"

namespace qalo::invoice_tool {

// The tool's commands, in the order the help lists them.
const std::vector<const command_def*>& all_commands();

// The command named `name`, or null.
const command_def* find_command(std::string_view name);

// The whole command line after the program name: picks the command, parses
// its options into its arguments and runs it with its context
// (command_context.h), or answers --help, --version, "help [COMMAND]", a
// missing or an unknown command (with the nearest name when one is close).
// Then checks that what was printed on `out` was written: when it was not,
// one line says why and the status is 1.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qalo::invoice_tool
