#pragma once
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"

namespace qalo::invoice_tool {

// A bash completion script for qalo-invoice: the first word completes to a
// command, --help or --version; after "help", to a command; after a
// command, a word starting with '-' completes to that command's options
// and --help, the word after an option with choices to those choices,
// the word after a command's completions' `previous` to the lines they
// print, and any other word to file names (bash's default).
std::string bash_completion(const std::vector<const command_def*>& commands);

}  // namespace qalo::invoice_tool
