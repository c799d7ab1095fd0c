/*
 * Turns a command's arguments into option values, positional arguments and a help flag in one pass
 * from left to right. An argument is tried as "--", as "-h", as an accepted letter and then as a
 * long name, which long_option() resolves; what fits none of these is positional. Parsing stops at
 * the first error and leaves in the result what was read before it, so a caller has to look at
 * `error` before using the options.
 */
#include "qalo-invoice/cli/options.h"

#include <algorithm>

#include "qalo-invoice/cli/messages.h"

namespace qalo::invoice_tool {
namespace {

// The option "--typed" names, as getopt_long finds it: the one of that
// exact name, else the only one whose name begins with it. "help" is one of
// the names, last, so that "--he" is "--help" (`help` set, null returned).
// Null with the error set when none or several begin with it.
const option_def* long_option(std::string_view typed, const std::vector<option_def>& accepted, bool& help,
                              parse_result& result) {
  constexpr std::string_view help_name = "help";
  // An empty name, as in "--=x", begins nothing and so ends up as unknown instead of matching
  // every option.
  auto begins = [typed](std::string_view name) { return !typed.empty() && name.substr(0, typed.size()) == typed; };
  std::vector<const option_def*> begun;
  for (const option_def& d : accepted) {
    // An exact name returns at once, whatever longer names were collected before it.
    if (d.name == typed) return &d;
    if (begins(d.name)) begun.push_back(&d);
  }
  // A beginning counts as help only when no accepted option shares it. With "home" accepted, "--h"
  // is ambiguous and "--he" is help.
  help = typed == help_name || (begins(help_name) && begun.empty());
  if (help || (begun.size() == 1 && !begins(help_name))) return help ? nullptr : begun.front();
  if (begun.empty()) {
    result.error = "unknown option " + quoted_value("--" + std::string(typed));
    result.unknown = typed;
    return nullptr;
  }
  result.error = "option " + quoted_value("--" + std::string(typed)) + " is ambiguous; possibilities:";
  for (const option_def* d : begun) result.error += " '--" + std::string(d->name) + "'";
  if (begins(help_name)) result.error += " '--help'";
  return nullptr;
}

}  // namespace

bool parsed_options::has(std::string_view name) const { return values.find(name) != values.end(); }

std::string parsed_options::last(std::string_view name) const {
  auto it = values.find(name);
  // Gives "" for a bare option as well as for one not given; has() tells the two apart.
  return it == values.end() || it->second.empty() ? std::string() : it->second.back();
}

parse_result parse_options(const std::vector<std::string>& args, const std::vector<option_def>& accepted) {
  parse_result result;
  parsed_options& out = result.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Seen only where an option could stand: in "--to -- x", with --to taking a value, the "--" is
    // consumed as that value and x is positional.
    if (arg == "--") {
      out.positional.insert(out.positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (arg == "-h") {
      out.help = true;
      continue;
    }
    auto short_def = std::find_if(accepted.begin(), accepted.end(), [&](const option_def& s) {
      return s.letter != '\0' && arg.size() >= 2 && arg[0] == '-' && arg[1] == s.letter;
    });
    const bool short_form = short_def != accepted.end();
    // Lets a lone "-", and something like "-5" when no option has that letter, through as
    // positional arguments.
    if (!short_form && (arg.size() < 3 || arg.compare(0, 2, "--") != 0)) {
      out.positional.push_back(arg);
      continue;
    }
    // Only a long option splits at "="; "-L=V" gives the value "=V".
    std::size_t equals = short_form ? std::string::npos : arg.find('=');
    const option_def* def = short_form ? &*short_def : nullptr;
    if (!short_form) {
      bool help = false;
      def = long_option(std::string_view(arg).substr(2, equals == std::string::npos ? std::string::npos : equals - 2),
                        accepted, help, result);
      // Help is dealt with before the null check below, because long_option() returns null for it
      // too, without an error.
      if (help && equals != std::string::npos) {
        result.error = "option '--help' takes no value";
        return result;
      }
      if (help) {
        out.help = true;
        continue;
      }
      if (def == nullptr) return result;
    }
    // Values are kept under the full name, so a letter, a shortened form and the whole name share
    // one list and one limit.
    const std::string name(def->name);
    const std::string shown = short_form ? arg.substr(0, 2) : "--" + name;
    std::string value;
    // Letters are not bundled: whatever follows the letter is its value, so "-qv" is an error when
    // -q takes none.
    if (short_form && arg.size() > 2) {
      if (!def->takes_value) {
        result.error = "option '" + shown + "' takes no value";
        return result;
      }
      value = arg.substr(2);
    } else if (short_form) {
      if (def->takes_value && i + 1 >= args.size()) {
        result.error = "option '" + shown + "' needs a value";
        return result;
      }
      if (def->takes_value) value = args[++i];
    } else if (!def->takes_value) {
      // Even an empty value is refused here: "--quiet=" fails, whereas "--to=" gives --to an empty
      // value.
      if (equals != std::string::npos) {
        result.error = "option '--" + name + "' takes no value";
        return result;
      }
    } else if (equals != std::string::npos) {
      // Cut at the first "=", so "--to=a=b" gives "a=b".
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      result.error = "option '--" + name + "' needs a value";
      return result;
    }
    std::vector<std::string>& given = out.values[name];
    // Checked before the value is added: with a max_count of 1, the second use finds one value and
    // fails.
    if (static_cast<int>(given.size()) == def->max_count) {
      result.error = def->max_count == 1
                         ? "option '" + shown + "' given more than once"
                         : "option '" + shown + "' given more than " + std::to_string(def->max_count) + " times";
      return result;
    }
    given.push_back(std::move(value));
    // Grows together with the value list, which keeps one name here per stored value.
    out.order.emplace_back(def->name);
  }
  return result;
}

}  // namespace qalo::invoice_tool
