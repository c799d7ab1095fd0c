#include "qalo-invoice/cli/options.h"

#include <algorithm>

namespace qalo::invoice_tool {

bool parsed_options::has(std::string_view name) const { return values.find(name) != values.end(); }

std::string parsed_options::last(std::string_view name) const {
  auto it = values.find(name);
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
    auto short_def = std::find_if(accepted.begin(), accepted.end(), [&](const option_def& s) {
      return s.letter != '\0' && arg.size() >= 2 && arg[0] == '-' && arg[1] == s.letter;
    });
    const bool short_form = short_def != accepted.end();
    if (!short_form && (arg.size() < 3 || arg.compare(0, 2, "--") != 0)) {
      out.positional.push_back(arg);
      continue;
    }
    std::size_t equals = short_form ? std::string::npos : arg.find('=');
    std::string name = short_form ? std::string(short_def->name)
                                  : arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    auto def = short_form ? short_def
                          : std::find_if(accepted.begin(), accepted.end(), [&](const option_def& s) { return s.name == name; });
    if (def == accepted.end()) {
      result.error = "unknown option '--" + name + "'";
      result.unknown = name;
      return result;
    }
    const std::string shown = short_form ? arg.substr(0, 2) : "--" + name;
    std::string value;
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
      if (equals != std::string::npos) {
        result.error = "option '--" + name + "' takes no value";
        return result;
      }
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      result.error = "option '--" + name + "' needs a value";
      return result;
    }
    std::vector<std::string>& given = out.values[name];
    if (static_cast<int>(given.size()) == def->max_count) {
      result.error = def->max_count == 1
                         ? "option '" + shown + "' given more than once"
                         : "option '" + shown + "' given more than " + std::to_string(def->max_count) + " times";
      return result;
    }
    given.push_back(std::move(value));
    out.order.emplace_back(def->name);
  }
  return result;
}

}  // namespace qalo::invoice_tool
