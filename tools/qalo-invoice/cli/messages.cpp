/*
 * Writes the tool's messages to the stream it is given, flushing before each function returns.
 * usage_error() builds on report() and returns the status for its caller to hand on.
 */
#include "qalo-invoice/cli/messages.h"

#include "qalo-invoice/cli/exit_status.h"

namespace qalo::invoice_tool {

void report(std::ostream& err, std::string_view line) { err << "qalo-invoice: " << line << '\n' << std::flush; }

void write_library_lines(std::ostream& err, std::string_view lines) {
  while (!lines.empty()) {
    std::size_t end = lines.find('\n');
    // Without a line end `end` is npos, and substr() takes all that is left.
    std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) err << line << '\n';
  }
  err << std::flush;
}

int usage_error(std::ostream& err, std::string_view command, const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) report(err, problem);
  err << "Try 'qalo-invoice " << command << (command.empty() ? "" : " ") << "--help'.\n" << std::flush;
  return exit_usage;
}

}  // namespace qalo::invoice_tool
