#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qalo-invoice/cli/command.h"

namespace qalo::invoice_tool {

// A text made safe for a roff line: each '\' becomes "\e", each '-' "\-",
// and a line starting with '.' or '\'' starts with "\&" first.
std::string roff_escaped(std::string_view text);

// A term and what it means, as the manual lists them.
using man_entry = std::pair<std::string, std::string>;

// What the manual page tells that the command table does not know.
struct man_page_parts {
  std::string date;                    // of the release, YYYY-MM-DD; never the build's
  std::vector<man_entry> environment;  // variables the options do not name
  std::vector<man_entry> files;        // each file and what it holds
  std::vector<man_entry> examples;     // a command line and what it does
  std::vector<std::string> see_also;   // "name(section)" each
};

// The manual page qalo-invoice(1) in man(7) form, for `version`: NAME,
// SYNOPSIS (each command's usage), DESCRIPTION, COMMANDS (each command's
// summary, description, options and epilogue, the options listed whether
// or not its help lists them), OPTIONS (the tool's own and the conventions
// of all), ENVIRONMENT (the variables the options name, with the options
// and commands, then those of `parts`), FILES, EXIT STATUS, EXAMPLES and
// SEE ALSO. All but the examples' command lines is filled text: the lines
// of a description are joined, an empty line starts a paragraph, so that
// it fits a terminal of any width.
std::string man_page(const std::vector<const command_def*>& commands, std::string_view version,
                     const man_page_parts& parts);

}  // namespace qalo::invoice_tool
