/*
 * Picks the subcommand named by the first argument and returns its exit status; a missing or
 * unknown command ends in a usage error instead.
 */
#include <utility>

#include "qalo-invoice/commands.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/help.h"
#include "qalo-invoice/messages.h"

namespace qalo::invoice_tool {

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage_error(err, "", {"missing command"});
  const std::string& command = args.front();
  if (command == "--help" || command == "-h" || command == "help") {
    out << help_text("") << std::flush;
    return exit_ok;
  }
  using runner = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);
  // Names are compared whole, so an abbreviation is an unknown command. A new subcommand needs
  // only its pair here.
  const std::pair<const char*, runner> commands[] = {
      {"init", run_init}, {"issue", run_issue}, {"batch", run_batch}, {"list", run_list}, {"check", run_check},
      {"render", run_render}, {"profile", run_profile}};
  for (const auto& [name, run_command] : commands) {
    // The runner gets the arguments after its own name: {"issue", "a"} passes on {"a"}.
    if (command == name) return run_command(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  }
  return usage_error(err, "", {"unknown command '" + command + "'"});
}

}  // namespace qalo::invoice_tool
