/*
 * Prepares the process's streams and signals, then hands the arguments without the program's name
 * to run() and returns its result as the exit status.
 */
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "qalo-invoice/commands/commands.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/standard_streams.h"
#include "qalo-invoice/cli/stop_signals.h"

int main(int argc, char** argv) {
  using namespace qalo::invoice_tool;
  // First of all, so that no file opened later takes a closed stream's place.
  if (std::string closed = guard_standard_streams(); !closed.empty()) {
    report(std::cerr, closed + " is closed");
    return exit_usage;
  }
  ignore_broken_pipes();
  // A std::exception that leaves run() becomes one reported line and exit_failed, instead of
  // ending the program through std::terminate().
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  } catch (const std::exception& e) {
    report(std::cerr, e.what());
    return exit_failed;
  }
}
