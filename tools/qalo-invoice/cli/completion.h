#pragma once
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"

namespace qalo::invoice_tool {

// A bash completion script for qalo-invoice, on bash-completion's
// _init_completion (the script is loaded by bash-completion from its
// completions directory): the first word completes to a command, help,
// --help or --version; after "help", to a command; after a command, a word
// starting with '-' completes to that command's options and --help, the
// value of an option with choices (given as "--NAME VALUE" or
// "--NAME=VALUE") to those choices, the word after a command's
// completions' `previous` to the lines they print, a positional argument
// the command declares choices for (command_def::positionals) to those,
// and any other word to file names (bash's default).
std::string bash_completion(const std::vector<const command_def*>& commands);

}  // namespace qalo::invoice_tool
