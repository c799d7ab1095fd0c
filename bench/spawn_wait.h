#pragma once
#include <string>
#include <vector>

namespace qalo::bench {

// Starts args[0] from the executable search path with posix_spawnp and
// waits for it; true when it exited with status 0.
bool spawn_wait(const std::vector<std::string>& args);

}  // namespace qalo::bench
