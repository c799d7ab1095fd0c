/*
 * Sorts command-line arguments into options with their values and positional words, by the
 * accepted definitions. parse_options() makes one pass from left to right and stops at the first
 * error, leaving what it had gathered in the result. Values are kept in the order given under the
 * option's name without its dashes, where has() and last() look them up.
 */
#include "qalo-invoice/options.h"

#include <algorithm>

namespace qalo::invoice_tool {

bool parsed_options::has(std::string_view name) const { return values.find(name) != values.end(); }

std::string parsed_options::last(std::string_view name) const {
  auto it = values.find(name);
  // An option given an empty value also yields "", so only has() tells it from one not given.
  return it == values.end() || it->second.empty() ? std::string() : it->second.back();
}

parse_result parse_options(const std::vector<std::string>& args, const std::vector<option_def>& accepted) {
  parse_result result;
  parsed_options& out = result.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      out.positional.insert(out.positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      continue;
    }
    // A lone "-" is positional, and so is a word with a single dash such as "-x", which is not
    // reported as unknown.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      out.positional.push_back(arg);
      continue;
    }
    std::size_t equals = arg.find('=');
    // In "--addr=a=b" equals is 6, so the name is the 6 - 2 = 4 characters "addr" and the value is
    // "a=b".
    std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    auto def = std::find_if(accepted.begin(), accepted.end(), [&](const option_def& s) { return s.name == name; });
    if (def == accepted.end()) {
      result.error = "unknown option '--" + name + "'";
      result.unknown = name;
      return result;
    }
    std::string value;
    if (!def->takes_value) {
      if (equals != std::string::npos) {
        result.error = "option '--" + name + "' takes no value";
        return result;
      }
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like: "--home --help" sets home to "--help"
      // and asks for no help.
      value = args[++i];
    } else {
      result.error = "option '--" + name + "' needs a value";
      return result;
    }
    std::vector<std::string>& given = out.values[name];
    if (static_cast<int>(given.size()) == def->max_count) {
      result.error = def->max_count == 1
                         ? "option '--" + name + "' given more than once"
                         : "option '--" + name + "' given more than " + std::to_string(def->max_count) + " times";
      return result;
    }
    // A flag stores an empty text, so that its repeats count towards max_count too.
    given.push_back(std::move(value));
  }
  return result;
}

}  // namespace qalo::invoice_tool
