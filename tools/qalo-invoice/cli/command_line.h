#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"

namespace qalo::invoice_tool {

// Parses a command's arguments against its option table into `into`: each
// given value through its entry's setter, in the table's order, the
// refused ones' problems added to `refusals` (for an option with choices,
// "; did you mean 'Y'?" after it when a choice is near the value), and the
// other arguments as positional. Returns an exit status when the command ends here: exit_ok
// after writing its help for --help, exit_usage after reporting a parse
// error (for an unknown option near one of the table's, the one line
// "unknown option '--X'; did you mean '--Y'?"); nullopt when it goes on.
std::optional<int> parse_command_line(const command_def& command, const std::vector<std::string>& args,
                                      std::ostream& out, std::ostream& err, command_args& into,
                                      std::vector<std::string>& refusals);

}  // namespace qalo::invoice_tool
