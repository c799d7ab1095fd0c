#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qalo::invoice_tool {

// One option a command accepts: "--name VALUE", "--name=VALUE", or a bare
// "--name" when it takes no value; "--na", any beginning of the name that
// no other option's (nor "help") begins with, stands for it, as with
// getopt_long, and a name given whole wins over the names it begins. It may
// be given at most `max_count` times. With a `letter` it may also be given as "-L VALUE" or "-LVALUE"
// (a bare "-L" when it takes no value), and is kept under its name.
struct option_def {
  std::string_view name;  // without the leading "--"
  bool takes_value;
  int max_count;
  char letter = '\0';
};

// The command line after parsing: the values of each given option in order
// (a bare option gets one empty value per use), and the other arguments.
struct parsed_options {
  std::map<std::string, std::vector<std::string>, std::less<>> values;
  std::vector<std::string> positional;
  bool help = false;
  // The names of the options given, one per value, in command-line order:
  // what pairs options that belong together (--item and its --qty).
  std::vector<std::string> order;

  // Whether the option was given at all.
  bool has(std::string_view name) const;
  // The option's last value, or "" when it was not given.
  std::string last(std::string_view name) const;
};

// Result of parsing: `error` is empty on success, otherwise one line saying
// what is wrong ("unknown option '--x'", "option '--home' needs a value",
// "option '--tag' given more than once", "option '--addr' given more than 3
// times", "option '--e' is ambiguous; possibilities: '--einvoice'
// '--exempt'", the options in the table's order); an option is named
// whole there, however it was given.
struct parse_result {
  parsed_options options;
  std::string error;
  std::string unknown;  // the unknown option's name (without "--") when that is the error
};

// Parses `args` (without the program and command names) against `accepted`.
// "--help" (or a beginning of it, as above) and "-h" set `help` wherever
// they stand; "--" ends the options, and a lone "-" or any argument not
// starting with "--" or an accepted option's "-L" is positional.
parse_result parse_options(const std::vector<std::string>& args, const std::vector<option_def>& accepted);

}  // namespace qalo::invoice_tool
