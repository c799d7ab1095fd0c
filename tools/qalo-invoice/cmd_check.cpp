/*
 * Compares the parts of an invoice home with each other and reports the faults found. run_check()
 * gets the state from check_home(), with --repair under the home's lock and again after the
 * mending, and write_state() turns that state into the listing and the verdict. A check ends with
 * status 0 when no fault is left and the output was written.
 */
#include <cstdint>

#include "invoice/invoice.h"
#include "qalo-invoice/command_line.h"
#include "qalo-invoice/command.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/home_check.h"
#include "qalo-invoice/home_lock.h"
#include "qalo-invoice/issued_snapshots.h"
#include "qalo-invoice/messages.h"
#include "qalo-invoice/stop_signals.h"

namespace qalo::invoice_tool {
namespace {

// The summary line first, then the note (when there is one), one line per
// fault, then the verdict.
void write_state(std::ostream& out, const home_state& state, const std::string& note) {
  out << "counter ";
  if (state.counter) {
    out << *state.counter;
  } else {
    out << "unreadable";
  }
  out << ", ledger " << state.invoices << (state.invoices == 1 ? " invoice" : " invoices") << ", " << state.voids
      << " void\n";
  if (!note.empty()) out << note << '\n';
  // Counted for the verdict: three faults with two repairable give "3 problems; 'qalo-invoice
  // check --repair' mends 2 of them", and with none repairable the hint is left out.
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

// Declared ahead because the two need each other: the table in check_command() names run_check(),
// which parses its arguments by that table.
int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace

const command_def& check_command() {
  static const command_def command{
      "check",
      "check counter, ledger and outbox against each other",
      "[--home HOME] [--repair]",
      "Checks the invoice home: the counter against the ledger, duplicate and\n"
      "missing numbers, damaged ledger lines, invoices whose SVG or PDF is\n"
      "missing or cut short or whose PDF lacks its e-invoice, invoices whose\n"
      "snapshots of what they were issued with are missing or changed, and\n"
      "stray temporary files. Prints one line per\n"
      "problem and a verdict; exit status 0 only when all is consistent.\n",
      {
          home_option_entry(),
          {"repair", "", 1,
           "under the home's lock: bring the counter up to the\n"
           "ledger, enter counted numbers missing from it as void,\n"
           "render missing or cut-short files (and PDFs without\n"
           "their e-invoice) again from what the invoice was\n"
           "issued with, and remove\n"
           "stray temporaries; never lowers the counter and never\n"
           "rewrites a ledger line",
           ""},
      },
      "",
      run_check,
  };
  return command;
}

namespace {

int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  parsed_options options;
  if (auto status = parse_command_line(check_command(), args, out, err, options)) return *status;
  std::vector<std::string> problems;
  std::string home = home_option(options, problems);
  if (!options.positional.empty()) problems.push_back("unexpected argument '" + options.positional.front() + "'");
  if (!problems.empty()) return usage_error(err, "check", problems);

  home_state state;
  if (options.has("repair")) {
    catch_stop_signals();
    // Held to the end of this block, so that the first check, the repair and the second check all
    // run under the one lock.
    home_lock lock(home, err);
    if (!lock.ok()) {
      report(err, lock.error());
      return exit_failed;
    }
    state = check_home(home);
    // The repair works from the state just read, so an error with the ledger ends the run before
    // repair_home() is called.
    if (!state.ledger.error.empty()) {
      report(err, state.ledger.error);
      return exit_failed;
    }
    std::vector<std::string> warnings;
    for (const std::string& line : repair_home(home, state, &warnings)) out << line << '\n';
    for (const std::string& line : warnings) report(err, line);
    // Checked afresh, so that the verdict tells what is left: of three faults with two mended, one
    // is listed and the status is still a failure.
    state = check_home(home);
  } else {
    // Without --repair no lock is taken here.
    state = check_home(home);
  }
  if (!state.ledger.error.empty()) {
    report(err, state.ledger.error);
    return exit_failed;
  }
  write_state(out, state, template_change_note(home, state.ledger));
  if (!output_ok(out, err)) return exit_failed;
  return state.faults.empty() ? exit_ok : exit_failed;
}

}  // namespace
}  // namespace qalo::invoice_tool
