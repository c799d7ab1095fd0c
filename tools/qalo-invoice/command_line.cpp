/*
 * Does what commands need before their own work: parses the arguments, answers help, reports parse
 * errors and finds the home directory. A command returns at once when it gets a status, and
 * otherwise goes on to gather its own problems, to which home_option adds.
 */
#include "qalo-invoice/command_line.h"

#include "qalo-invoice/environment.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/help.h"
#include "qalo-invoice/messages.h"
#include "qalo-invoice/suggest.h"

namespace qalo::invoice_tool {

std::optional<int> parse_command_line(const command_def& command, const std::vector<std::string>& args,
                                      std::ostream& out, std::ostream& err, parsed_options& options) {
  parse_result parsed = parse_options(args, option_defs(command.options));
  if (!parsed.error.empty()) {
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
  if (parsed.options.help) {
    out << help_text(command);
    return exit_ok;
  }
  // The caller's `options` is filled only on this path; after an early return it is as it was.
  options = std::move(parsed.options);
  return std::nullopt;
}

std::string home_option(const parsed_options& options, std::vector<std::string>& problems) {
  // An empty --home value does not fall back to the environment; it counts as missing.
  std::string home = options.has("home") ? options.last("home") : home_from_environment();
  if (home.empty()) problems.push_back(std::string("missing --home (or ") + home_variable + ")");
  return home;
}

}  // namespace qalo::invoice_tool
