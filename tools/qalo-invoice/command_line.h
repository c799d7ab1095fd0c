#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "qalo-invoice/command.h"
#include "qalo-invoice/options.h"

namespace qalo::invoice_tool {

// Parses a command's arguments against its option table into `options`.
// Returns an exit status when the command ends here: exit_ok after writing
// its help for --help, exit_usage after reporting a parse error (for an
// unknown option near one of the table's, the one line "unknown option
// '--X'; did you mean '--Y'?"); nullopt when it goes on.
std::optional<int> parse_command_line(const command_def& command, const std::vector<std::string>& args,
                                      std::ostream& out, std::ostream& err, parsed_options& options);

// The home directory: --home if given, otherwise QALO_INVOICE_HOME. When
// neither gives one, adds "missing --home (or QALO_INVOICE_HOME)" to
// `problems` and returns "".
std::string home_option(const parsed_options& options, std::vector<std::string>& problems);

}  // namespace qalo::invoice_tool
