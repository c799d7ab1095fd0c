/*
 * Reads a command's arguments in two stages: the whole line is parsed first, and only then are the
 * values handed to the setters. A parse error or a help request ends the command between the two,
 * with nothing stored in `into`.
 */
#include "qalo-invoice/cli/command_line.h"

#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/help.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/suggest.h"

namespace qalo::invoice_tool {

std::optional<int> parse_command_line(const command_def& command, const std::vector<std::string>& args,
                                      std::ostream& out, std::ostream& err, command_args& into,
                                      std::vector<std::string>& refusals) {
  parse_result parsed = parse_options(args, option_defs(command.options));
  if (!parsed.error.empty()) {
    // The suggestion replaces the usual usage error, so its line comes without the pointer to
    // --help.
    if (!parsed.unknown.empty()) {
      std::vector<std::string_view> names;
      for (const option_entry& entry : command.options) names.push_back(entry.name);
      if (std::string near = nearest(parsed.unknown, names); !near.empty()) {
        report(err, parsed.error + "; did you mean '--" + near + "'?");
        return exit_usage;
      }
    }
    return usage_error(err, command.name, {parsed.error});
  }
  // Tested before any setter runs, so "--copies many --help" prints the help and records no
  // refusal. A parse error still wins over --help.
  if (parsed.options.help) {
    out << help_text(command);
    return exit_ok;
  }
  for (const option_entry& entry : command.options) {
    auto given = parsed.options.values.find(entry.name);
    if (given == parsed.options.values.end() || !entry.set) continue;
    for (const std::string& value : given->second) {
      std::string refused = entry.set(into, entry.name, value);
      if (refused.empty()) continue;
      // A value of a few choices, mistyped, is most likely the nearest.
      if (std::string near = nearest(value, choice_words(entry.choices)); !near.empty() && near != value) {
        refused += "; did you mean '" + near + "'?";
      }
      refusals.push_back(refused);
    }
  }
  // Reached with refusals too, so the caller must look at `refusals` and not take nullopt to mean
  // that every value was accepted.
  into.positional = std::move(parsed.options.positional);
  into.option_order = std::move(parsed.options.order);
  return std::nullopt;
}

}  // namespace qalo::invoice_tool
