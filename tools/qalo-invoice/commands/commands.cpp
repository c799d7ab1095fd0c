/*
 * Gathers the entries that the command functions return into one list, in a fixed order, and looks
 * a command up in it by name.
 */
#include "qalo-invoice/commands/commands.h"

namespace qalo::invoice_tool {

// Each command's entry is defined beside its code, in cmd_NAME.cpp; adding
// a command is that file and one line here.
const command_def& init_command();
const command_def& issue_command();
const command_def& batch_command();
const command_def& list_command();
const command_def& check_command();
const command_def& render_command();
const command_def& profile_command();
const command_def& client_command();
const command_def& paid_command();
const command_def& unpaid_command();
const command_def& refund_command();
const command_def& unrefund_command();
const command_def& owed_command();
const command_def& credit_command();
const command_def& export_command();

// Holds addresses, so each function must return a reference to an entry that lasts, as
// unpaid_command() does with its static. A declaration above is not enough for a command to be
// found: it must stand in this list too.
const std::vector<const command_def*>& all_commands() {
  static const std::vector<const command_def*> commands = {
      &init_command(),   &issue_command(),    &batch_command(),   &list_command(),
      &check_command(),  &render_command(),   &profile_command(), &client_command(),
      &paid_command(),   &unpaid_command(),   &owed_command(),    &credit_command(),
      &refund_command(), &unrefund_command(), &export_command(),
  };
  return commands;
}

// Names must match whole and in case: "unp" gives null, not unpaid.
const command_def* find_command(std::string_view name) {
  for (const command_def* command : all_commands()) {
    if (command->name == name) return command;
  }
  return nullptr;
}

}  // namespace qalo::invoice_tool
