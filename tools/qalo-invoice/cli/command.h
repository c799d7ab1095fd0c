#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/cli/options.h"

namespace qalo::invoice_tool {

class command_context;

// What every command's arguments hold; each command's own derive from it.
// The options' entries fill them while the command line is read.
struct command_args {
  virtual ~command_args() = default;
  std::optional<std::string> home;     // --home, when given
  std::vector<std::string> positional;
  std::vector<std::string> option_order;  // parsed_options::order
};

// Stores one given value of the option `name` into the arguments. Returns
// the problem, one whole line, when the value is refused; "" otherwise.
using option_setter = std::function<std::string(command_args& args, std::string_view name, const std::string& value)>;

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
  option_setter set = nullptr;     // where its values go; called once per value, in the table's order
  bool beside_whole = false;       // taken beside an option that gives all the others' values at once
};

// The option `name`, its value named `value` in the help ("" for a bare
// option), described by `help`, its values stored by `set`; its other
// members keep their defaults, for the caller to set by name.
option_entry option_of(std::string_view name, std::string_view value, std::string help, option_setter set);

// `entry`, taken beside an option that gives all the others' values at
// once (issue --from, which gives the whole invoice).
option_entry beside_whole(option_entry entry);

// The options of `options` given in `order` (command_args::option_order)
// that such an option excludes: those not taken beside it, each named
// once, in the order first given.
std::vector<std::string> excluded_beside_whole(const std::vector<option_entry>& options,
                                               const std::vector<std::string>& order);

// How a command's help shows the variable beside an option: in a column of
// its own, or as "(default $VAR)" after the description.
enum class env_layout { column, after };

// What a command needs of its home, which its context (command_context.h)
// provides once the command's own checks of its arguments are done, in this
// order: the home (--home, or the variable), given whenever the command
// runs; then the home's lock, in a fixed mode or in one its arguments
// choose; the seller profile; the client file; and the issuer, started in the render mode and with the
// e-invoice syntax that the command's `issuer` function tells from its
// context (its arguments, and the profile and clients provided before).
// The issuer takes the lock itself: a command with one declares no lock.
enum class lock_need { none, exclusive, shared };
struct issue_settings;
struct command_needs {
  bool home = false;
  lock_need lock = lock_need::none;
  lock_need (*lock_by)(const command_args& args) = nullptr;  // when set, the mode, chosen by the arguments
  bool profile = false;
  bool clients = false;
  issue_settings (*issuer)(const command_context& context) = nullptr;  // null: no issuer
};

// Words the bash completion offers beyond the options' choices: after the
// word `previous` (an option, "--client", or a word, "show"), the lines that
// the shell command `lines` prints; it runs in a subshell of the
// completion, which may read COMP_WORDS and COMP_CWORD.
struct completion_words {
  std::string_view previous;
  std::string lines;
};

// Runs a command with its context (command_context.h): its arguments, what
// it declared it needs, and the streams for its results and messages.
// Returns the exit status (exit_status.h).
using command_runner = int (*)(command_context& context);

// The words one positional argument of a command takes, for the completion
// to offer: `choices`, blank-separated, for the argument that follows the
// positional arguments `after` (none: for the first one).
struct positional_choices {
  std::vector<std::string> after;
  std::string choices;
};

// The positional arguments a command takes: how many, and the name each
// problem of too few or too many gives them. None given of at least one:
// "missing NAMED" ("missing FILE", "missing invoice NUMBER"); more than
// `most`: "unexpected argument 'X'" for the first one past them, or for
// each (`each_unexpected`), or "more than one NAME given" (`more_than_one`).
struct positional_args {
  enum class too_many { first_unexpected, each_unexpected, more_than_one };
  std::string_view name = {};   // as the usage line names it, e.g. "FILE"
  std::string_view named = {};  // how "missing" names it, when not by `name` alone
  std::size_t least = 0;
  std::size_t most = 0;         // SIZE_MAX for any number
  too_many extra = too_many::first_unexpected;
};

// The problems of `given` against `declared`, one line each, in that order.
std::vector<std::string> argument_problems(const positional_args& declared, const std::vector<std::string>& given);

// One command of the tool. Its help is "Usage: qalo-invoice NAME USAGE",
// the description, the options (when `list_options`), then the epilogue;
// each of the last three is set apart by an empty line when not empty.
struct command_def {
  std::string_view name = {};
  std::string_view summary = {};  // one line for the list of commands
  std::string_view usage = {};    // what follows the name on the usage line
  std::string description = {};   // lines, each ended by "\n"
  std::vector<option_entry> options = {};
  std::string epilogue = {};      // lines, each ended by "\n"; may be empty
  command_runner run = nullptr;
  bool list_options = true;
  env_layout env = env_layout::after;
  command_needs needs = {};
  // Makes the command's own arguments, for its options to fill.
  std::function<std::unique_ptr<command_args>()> make_args = [] { return std::make_unique<command_args>(); };
  std::vector<completion_words> completions = {};
  std::vector<positional_choices> positionals = {};
  positional_args arguments = {};  // none, unless declared
};

// The maker of a command's own arguments `Args` (command_def::make_args).
template <class Args>
std::function<std::unique_ptr<command_args>()> args_of() {
  return [] { return std::make_unique<Args>(); };
}

// The option table in the parser's form.
std::vector<option_def> option_defs(const std::vector<option_entry>& options);

// Setters binding an option to a field of the command's arguments `Args`:
// a bare option sets a bool, a value option a string (or an optional
// string), an option given up to N times appends to a vector.
template <class Args>
option_setter to_field(bool Args::*field) {
  return [field](command_args& args, std::string_view, const std::string&) {
    static_cast<Args&>(args).*field = true;
    return std::string();
  };
}
template <class Args, class T>
option_setter to_field(T Args::*field) {
  return [field](command_args& args, std::string_view, const std::string& value) {
    T& to = static_cast<Args&>(args).*field;
    if constexpr (std::is_same_v<T, std::vector<std::string>>) {
      to.push_back(value);
    } else {
      to = value;
    }
    return std::string();
  };
}
// A value read by `parse`, which returns the reason it is refused ("" when
// it is not); the problem is then "--NAME: reason".
template <class Args, class T>
option_setter to_field(T Args::*field, std::function<std::string(const std::string& value, T& into)> parse) {
  return [field, parse](command_args& args, std::string_view name, const std::string& value) {
    std::string reason = parse(value, static_cast<Args&>(args).*field);
    return reason.empty() ? reason : "--" + std::string(name) + ": " + reason;
  };
}

// The words of blank-separated choices: {"a", "b", "c"} for "a b c".
std::vector<std::string_view> choice_words(std::string_view choices);

// "a, b or c" for the choices "a b c".
std::string spelled_choices(std::string_view choices);

// "a, b, c" for the choices "a b c".
std::string listed_choices(std::string_view choices);


}  // namespace qalo::invoice_tool
