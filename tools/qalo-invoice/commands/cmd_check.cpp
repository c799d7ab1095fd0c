/*
 * Compares the records and files of the invoice home with each other, prints what it finds and,
 * with --repair, mends what it can first. run_check gets the lock through context.ready, then
 * hands the store, the paths and a page counter to check_home, whose home_state feeds both the
 * repair and the report. A repair is followed by a second check, so the report and the exit status
 * tell how the home stands afterwards.
 */
#include <cstddef>
#include <cstdint>

#include "invoice/invoice.h"
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/commands/check_report.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/home/home_check.h"
#include "qalo-invoice/issue/issued_pages.h"
#include "qalo-invoice/issue/render_workers.h"
#include "qalo-invoice/issue/repair.h"
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/stop_signals.h"

namespace qalo::invoice_tool {
namespace {

// The repair flag decides more than whether the home is mended: check_lock reads it for the lock
// mode and run_check for the stop signals. The jobs count goes to check_home, for the check after
// a repair as well as the one before.
struct check_args : command_args {
  bool repair = false;
  std::size_t jobs = default_jobs();
};

// Repairing writes into the home: not while another run does. A check
// alone reads while no one writes, so that a run's half-done invoice is not
// taken for a fault; checks share the lock and do not wait for each other.
lock_need check_lock(const command_args& args) {
  // The cast is unchecked and holds because the command's make_args makes a check_args.
  return static_cast<const check_args&>(args).repair ? lock_need::exclusive : lock_need::shared;
}

int run_check(command_context& context);

}  // namespace

const command_def& check_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "check";
    c.summary = "check counter, ledger and outbox against each other";
    c.usage = "[--home HOME] [--repair] [-j N]";
    c.description = "Checks the invoice home: the counter against the ledger, duplicate and\n"
        "missing numbers, damaged ledger lines and words the tool does not write\n"
        "(a key given twice, a bad value), a ledger that seems to\n"
        "have lost lines (the outbox holds invoices no line names), invoices\n"
        "whose SVG or PDF is missing or cut short or whose PDF lacks its\n"
        "e-invoice, pages of an invoice that hold another page, page files that\n"
        "no issued invoice has, invoices whose snapshots of what they were\n"
        "issued with are missing or changed, lines that disagree with their\n"
        "amounts, credit notes that credit no issued invoice, themselves or a\n"
        "later number, or more than the invoice's total, or whose amounts are\n"
        "not negative, the payments file (damaged lines, a last line cut\n"
        "short, reversals of payments it does not hold or reversed already,\n"
        "payments of invoices not issued, more paid than an invoice's total),\n"
        "the client file (as the commands read it), and stray temporaries\n"
        "(named .qalo-tmp-...). A damaged line whose first word, the number,\n"
        "reads still holds that number. Prints one line per problem, a line for\n"
        "each file named like a temporary that is not the tool's (left alone, no\n"
        "problem), and a verdict; exit status 0 only when all is consistent.\n"
        "It reads under the home's lock, shared with other checks: while a run\n"
        "writes into the home, it waits.\n";
    c.options = {
        home_option_entry(),
        option_of("repair", "", "under the home's lock: bring the counter up to the\n"
         "ledger, enter counted numbers missing from it as void\n"
         "(none whose files are in the outbox), render missing or\n"
         "cut-short files (and PDFs without their e-invoice, and\n"
         "pages that hold another page) again from what the\n"
         "invoice was issued with, and remove stray\n"
         "temporaries, and close a payments line cut short (it stays\n"
         "unread); never lowers the counter, never rewrites a\n"
         "ledger or payments line, and enters no void and leaves the counter\n"
         "when the ledger is empty or seems to have lost lines", to_field(&check_args::repair)),
        jobs_option(&check_args::jobs,
                    "read the files of up to N invoices at once (default:\n"
                    "the number of online processors; 1 reads one after\n"
                    "another)"),
    };
    c.run = run_check;
    c.needs.home = true;
    // A function and not a fixed mode, as the mode depends on --repair and is known once the
    // command line has been read.
    c.needs.lock_by = check_lock;
    c.make_args = args_of<check_args>();
    return c;
  }();
  return command;
}

namespace {

int run_check(command_context& context) {
  const check_args& args = context.args<check_args>();
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  std::vector<std::string> problems = context.usage_problems();
  // For a repair the signals are caught before the lock is taken, so the handlers are in place
  // before the first write; a check alone leaves the signals as they are. The empty optional is
  // spelled out because the lambda's return type is deduced from it, and a plain nullopt would
  // give the wrong type.
  const std::optional<int> stopped = context.ready(problems, [&args](need next) {
    if (next == need::lock && args.repair) catch_stop_signals();
    return std::optional<int>();
  });
  if (stopped) return *stopped;
  const home_paths& home = context.paths();
  home_store& store = context.store();
  // Counted from the lines, as the renderer lays them out, so that a page
  // file lost is found whichever page it was.
  const page_counter pages_of = [&store, &home](const issued_invoice& entry) {
    // Reaches store and home by reference; both outlive the calls of check_home below.
    return issued_pages(entry, store, home);
  };

  if (args.repair) {
    // repair_home works from this first state, which is out of date once the repair has run and is
    // therefore confined to this block.
    result<home_state> found = check_home(store, home, args.jobs, pages_of);
    if (!found.ok()) return context.fail(found.error());
    std::vector<std::string> warnings;
    // What repair_home returns goes to the output stream and its warnings to the error stream.
    // Neither touches the exit status, which comes from the check below.
    for (const std::string& line : repair_home(store, home, found.value(), &warnings)) out << line << '\n';
    for (const std::string& line : warnings) report(err, line);
  }
  // Without --repair this is the one check made. With it, if two of three faults were mended, the
  // third is found again here and the command ends with exit_failed; had the three been mended, it
  // would end with exit_ok.
  result<home_state> state = check_home(store, home, args.jobs, pages_of);
  if (!state.ok()) return context.fail(state.error());
  const home_state& found = state.value();
  write_state(out, found, template_change_note(home, found.template_number, found.template_hash));
  // Faults alone decide: the note from template_change_note is handed to the report but does not
  // change the status.
  return state.value().faults.empty() ? exit_ok : exit_failed;
}

}  // namespace
}  // namespace qalo::invoice_tool
