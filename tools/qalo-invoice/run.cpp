#include "qalo-invoice/commands.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/help.h"
#include "qalo-invoice/messages.h"
#include "qalo-invoice/suggest.h"
#include "qalo-invoice/version.h"

namespace qalo::invoice_tool {
namespace {

// "unknown command 'X'", with the nearest command's name when one is near.
int unknown_command(std::ostream& err, const std::string& name) {
  std::vector<std::string_view> names;
  for (const command_def* command : all_commands()) names.push_back(command->name);
  const std::string problem = "unknown command '" + name + "'";
  if (std::string near = nearest(name, names); !near.empty()) {
    report(err, problem + "; did you mean '" + near + "'?");
    return exit_usage;
  }
  return usage_error(err, "", {problem});
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage_error(err, "", {"missing command"});
  const std::string& name = args.front();
  if (name == "--version") {
    out << version_line() << std::flush;
    return exit_ok;
  }
  if (name == "--help" || name == "-h" || (name == "help" && args.size() == 1)) {
    out << tool_help_text(all_commands()) << std::flush;
    return exit_ok;
  }
  if (name == "help") {
    if (args.size() > 2) return usage_error(err, "", {"'help' takes one COMMAND"});
    const command_def* command = find_command(args[1]);
    if (command == nullptr) return unknown_command(err, args[1]);
    out << help_text(*command) << std::flush;
    return exit_ok;
  }
  const command_def* command = find_command(name);
  if (command == nullptr) return unknown_command(err, name);
  return command->run(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
}

}  // namespace qalo::invoice_tool
