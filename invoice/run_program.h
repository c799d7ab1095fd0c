#pragma once
#include <string>
#include <vector>

namespace qalo::bz::detail {

// Starts the program args[0], found through the executable search path, with
// `args` as its argument vector (no command interpreter sees them, so every
// argument arrives as one word, unchanged), and waits until it ends. It
// inherits the environment, the standard streams and the working directory.
//
// Returns "" when the program exited with status 0; otherwise one line,
// without a line end, saying whether it could not be started, exited with
// another status or was killed by a signal.
std::string run_program(const std::vector<std::string>& args);

}  // namespace qalo::bz::detail
