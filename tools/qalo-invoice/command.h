#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/options.h"

namespace qalo::invoice_tool {

// One option of a command, as its parser, its help, the man page and the
// shell completion all see it.
struct option_entry {
  std::string_view name;   // without the leading "--"
  std::string_view value;  // the value's name in the help, e.g. "HOME"; empty for a bare option
  int max_count = 1;
  std::string help;        // the help's description; each '\n' starts a continuation line
  std::string env;         // the variable that gives its default, or ""
  std::string_view choices = {};  // the values it takes, blank-separated, when they are few
  char letter = '\0';              // its one-letter form "-L", if it has one
};

// How a command's help shows the variable beside an option: in a column of
// its own, or as "(default $VAR)" after the description.
enum class env_layout { column, after };

// Runs a command: takes the arguments after its name, writes its results
// on `out` and its messages on `err`, and returns the exit status
// (exit_status.h).
using command_runner = int (*)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// One command of the tool. Its help is "Usage: qalo-invoice NAME USAGE",
// the description, the options (when `list_options`), then the epilogue;
// each of the last three is set apart by an empty line when not empty.
struct command_def {
  std::string_view name;
  std::string_view summary;  // one line for the list of commands
  std::string_view usage;    // what follows the name on the usage line
  std::string description;   // lines, each ended by "\n"
  std::vector<option_entry> options;
  std::string epilogue;      // lines, each ended by "\n"; may be empty
  command_runner run = nullptr;
  bool list_options = true;
  env_layout env = env_layout::after;
};

// The option table in the parser's form.
std::vector<option_def> option_defs(const std::vector<option_entry>& options);

// The --home option every command that works on a home shares.
option_entry home_option_entry();

}  // namespace qalo::invoice_tool
