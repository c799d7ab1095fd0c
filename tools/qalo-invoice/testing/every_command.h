#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/commands/commands.h"

namespace qalo::invoice_tool::testing {

// For a test that holds for every command of the table, or for each one
// `applies` picks: the picked commands' names, in the table's order, each
// with its entry of `by_name` (what a run of it needs to get as far as the
// behaviour under test). A picked command that `by_name` does not know
// fails the test, so that a command added to the table is never left out
// unseen; so does an entry that names no picked command.
template <class T>
std::vector<std::pair<std::string, const T*>> each_command(
    const std::map<std::string, T>& by_name,
    const std::function<bool(const command_def&)>& applies = [](const command_def&) { return true; }) {
  std::vector<std::pair<std::string, const T*>> picked;
  for (const command_def* command : all_commands()) {
    if (!applies(*command)) continue;
    const std::string name(command->name);
    auto found = by_name.find(name);
    if (found == by_name.end()) {
      ADD_FAILURE() << "the command '" << name << "' has no entry in this test's table";
      continue;
    }
    picked.emplace_back(name, &found->second);
  }
  for (const auto& entry : by_name) {
    const command_def* command = find_command(entry.first);
    if (command == nullptr || !applies(*command)) {
      ADD_FAILURE() << "the entry '" << entry.first << "' names no command this test is for";
    }
  }
  return picked;
}

}  // namespace qalo::invoice_tool::testing
