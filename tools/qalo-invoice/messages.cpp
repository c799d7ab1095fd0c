/*
 * Writes problem lines under the tool's name, and a closing help hint for usage errors.
 */
#include "qalo-invoice/messages.h"

#include "qalo-invoice/exit_status.h"

namespace qalo::invoice_tool {

void report(std::ostream& err, std::string_view line) { err << "qalo-invoice: " << line << '\n' << std::flush; }

int usage_error(std::ostream& err, std::string_view command, const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) report(err, problem);
  // An empty command adds no second blank, so the hint reads 'qalo-invoice --help'.
  err << "Try 'qalo-invoice " << command << (command.empty() ? "" : " ") << "--help'.\n" << std::flush;
  return exit_usage;
}

}  // namespace qalo::invoice_tool
