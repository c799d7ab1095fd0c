#include "qalo-invoice/command_line.h"

#include "qalo-invoice/environment.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/help.h"
#include "qalo-invoice/messages.h"

namespace qalo::invoice_tool {

std::optional<int> parse_command_line(std::string_view command, const std::vector<std::string>& args,
                                      const std::vector<option_def>& accepted, std::ostream& out, std::ostream& err,
                                      parsed_options& options) {
  parse_result parsed = parse_options(args, accepted);
  if (!parsed.error.empty()) return usage_error(err, command, {parsed.error});
  if (parsed.options.help) {
    out << help_text(command);
    return exit_ok;
  }
  options = std::move(parsed.options);
  return std::nullopt;
}

std::string home_option(const parsed_options& options, std::vector<std::string>& problems) {
  std::string home = options.has("home") ? options.last("home") : home_from_environment();
  if (home.empty()) problems.emplace_back("missing --home (or QALO_INVOICE_HOME)");
  return home;
}

}  // namespace qalo::invoice_tool
