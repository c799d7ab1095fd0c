#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/cli/command_line.h"
#include "qalo-invoice/commands/commands.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/help.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/cli/suggest.h"
#include "qalo-invoice/cli/version.h"

namespace qalo::invoice_tool {
namespace {

// "unknown command 'X'", with the nearest command's name when one is near.
int unknown_command(std::ostream& err, const std::string& name) {
  std::vector<std::string_view> names;
  for (const command_def* command : all_commands()) names.push_back(command->name);
  const std::string problem = "unknown command " + quoted_value(name);
  if (std::string near = nearest(name, names); !near.empty()) {
    report(err, problem + "; did you mean " + quoted_value(near) + "?");
    return exit_usage;
  }
  return usage_error(err, "", {problem});
}

// The command line after the program name, run; what it printed not yet
// checked.
int dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage_error(err, "", {"missing command"});
  const std::string& name = args.front();
  if (name == "--version") {
    out << version_text();
    return exit_ok;
  }
  if (name == "--help" || name == "-h" || (name == "help" && args.size() == 1)) {
    out << tool_help_text(all_commands());
    return exit_ok;
  }
  if (name == "help") {
    if (args.size() > 2) return usage_error(err, "", {"'help' takes one COMMAND"});
    const command_def* command = find_command(args[1]);
    if (command == nullptr) return unknown_command(err, args[1]);
    out << help_text(*command);
    return exit_ok;
  }
  const command_def* command = find_command(name);
  if (command == nullptr) return unknown_command(err, name);
  std::unique_ptr<command_args> parsed = command->make_args();
  std::vector<std::string> refusals;
  if (auto status = parse_command_line(*command, std::vector<std::string>(args.begin() + 1, args.end()), out, err,
                                       *parsed, refusals)) {
    return *status;
  }
  command_context context(*command, std::move(parsed), std::move(refusals), out, err);
  return command->run(context);
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int status = dispatch(args, out, err);
  // What was printed must have been written: a listing lost to a full disk
  // is a failure, whatever the command made of its work.
  if (!output_ok(out, err) && status == exit_ok) return exit_failed;
  return status;
}

}  // namespace qalo::invoice_tool
