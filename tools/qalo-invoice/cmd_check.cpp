#include <cstdint>

#include "invoice/invoice.h"
#include "qalo-invoice/command_line.h"
#include "qalo-invoice/commands.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/home_check.h"
#include "qalo-invoice/home_lock.h"
#include "qalo-invoice/messages.h"
#include "qalo-invoice/stop_signals.h"

namespace qalo::invoice_tool {
namespace {

// The summary line first, then one line per fault, then the verdict.
void write_state(std::ostream& out, const home_state& state) {
  out << "counter ";
  if (state.counter) {
    out << *state.counter;
  } else {
    out << "unreadable";
  }
  out << ", ledger " << state.invoices << (state.invoices == 1 ? " invoice" : " invoices") << ", " << state.voids
      << " void\n";
  std::size_t mendable = 0;
  for (const fault& f : state.faults) {
    out << f.text << '\n';
    if (repairable(f)) ++mendable;
  }
  if (state.faults.empty()) {
    out << "consistent\n";
    return;
  }
  out << state.faults.size() << (state.faults.size() == 1 ? " problem" : " problems");
  if (mendable > 0) out << "; 'qalo-invoice check --repair' mends " << mendable << " of them";
  out << '\n';
}

}  // namespace

int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  parsed_options options;
  const std::vector<option_def> accepted = {{"home", true, 1}, {"repair", false, 1}};
  if (auto status = parse_command_line("check", args, accepted, out, err, options)) return *status;
  std::vector<std::string> problems;
  std::string home = home_option(options, problems);
  if (!options.positional.empty()) problems.push_back("unexpected argument '" + options.positional.front() + "'");
  if (!problems.empty()) return usage_error(err, "check", problems);

  home_state state;
  if (options.has("repair")) {
    catch_stop_signals();
    home_lock lock(home, err);
    if (!lock.ok()) {
      report(err, lock.error());
      return exit_failed;
    }
    state = check_home(home);
    if (!state.ledger.error.empty()) {
      report(err, state.ledger.error);
      return exit_failed;
    }
    for (const std::string& line : repair_home(home, state)) out << line << '\n';
    state = check_home(home);
  } else {
    state = check_home(home);
  }
  if (!state.ledger.error.empty()) {
    report(err, state.ledger.error);
    return exit_failed;
  }
  write_state(out, state);
  if (!output_ok(out, err)) return exit_failed;
  return state.faults.empty() ? exit_ok : exit_failed;
}

}  // namespace qalo::invoice_tool
