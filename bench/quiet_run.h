#pragma once
#include <string>
#include <vector>

namespace qalo::bench {

// How a program run by run_quietly() ended.
struct quiet_run {
  int status = -1;     // its exit status, -1 when it did not exit or could not start
  long peak_kib = 0;   // its peak resident memory (wait4()'s ru_maxrss, KiB)

  bool ok() const { return status == 0; }
};

// Runs `args` (the program first) with all three standard streams on
// /dev/null and waits for it.
quiet_run run_quietly(const std::vector<std::string>& args);

// A new directory in the system's temporary directory, named `prefix`
// followed by six random characters; "" when it cannot be made.
std::string make_temp_dir(const std::string& prefix);

// The processors online, at least 1.
long online_cores();

// `init` of the tool at `tool` on `home` with the benchmarks' seller (a UK
// sort code and account, so that e-invoices are made); true on success.
bool init_seller_home(const std::string& tool, const std::string& home);

}  // namespace qalo::bench
