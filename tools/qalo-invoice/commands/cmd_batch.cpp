/*
 * Issues an invoice for each line of the one file named on the command line, several being
 * rendered at a time. The definition that batch_command returns points at run_batch, which reads
 * the file from inside the hook of context.ready, so that a file it cannot use ends the command
 * before the profile is asked for. The lines then go through steps built from the issuer, the
 * input, the profile and the clients, while worker processes run the render step. The closing
 * summary goes to the error stream.
 */
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "qalo-invoice/issue/batch_input.h"
#include "qalo-invoice/issue/batch_numbering.h"
#include "qalo-invoice/issue/batch_run.h"
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/issue/issuing.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/seller/profile.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/cli/stop_signals.h"

namespace qalo::invoice_tool {
namespace {

// Filled by the options of batch_command through pointers to these members; FILE itself lands in
// the inherited positional list. A syntax left unset differs from one given: run_batch tells the
// two apart when it plans the e-invoices.
struct batch_args : command_args {
  bool svg_only = false;
  bool again = false;
  std::optional<einvoice_syntax> syntax;
  std::size_t jobs = default_jobs();
};

// An unset TERM counts as able to show progress; the one value that turns it off is "dumb". With
// standard error sent to a file or a pipe, isatty gives 0 and there is no progress, whatever TERM
// holds.
bool progress_wanted() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDERR_FILENO) == 1 && !(term != nullptr && std::string(term) == "dumb");
}

int run_batch(command_context& context);

}  // namespace

// The definition is built on the first call and kept for the life of the program, so the reference
// stays valid and later calls get the same object.
const command_def& batch_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "batch";
    c.summary = "issue one invoice per line of a tab-separated file";
    c.usage = "[--home HOME] [--svg-only] [--again] [--einvoice S] [-j N] FILE";
    c.description = "Issues one invoice per line of FILE, in order. FILE is tab-separated; its\n"
        "first line names the columns, in any order: due_date, client_ref,\n"
        "concept, subtotal and total_vat or vat_rate are required; issue_date\n"
        "(without it, or empty: today), cli_addr1, cli_addr2, cli_addr3,\n"
        "file_tag and buyer_country (the client's country for the e-invoice)\n"
        "may be added. Dates take the forms of issue's (today, +N). With both\n"
        "VAT columns, each line fills exactly one. Empty lines are skipped.\n"
        "A line that fails is reported as FILE:LINE: reason and the rest go on.\n"
        "Prints the number and the PDF's path of each issued invoice, and ends\n"
        "with a summary line on standard error; exit status 1 if any line failed.\n"
        "A batch is known by its header line, whatever FILE's name or place, and\n"
        "each line by its content (blanks at its end, a CR before its line end\n"
        "and a byte-order mark do not count) and by which occurrence of that\n"
        "content it is, so two identical lines are two invoices. A line already\n"
        "issued from a batch with the same header is skipped and reported, after\n"
        "edits, reordering or added lines too; one whose files are missing (its\n"
        "run ended before they were made) has them made again. SIGINT or\n"
        "SIGTERM finishes the invoices in hand, then stops (status 130 or 143).\n"
        "SIGHUP does the same (status 129), and so does a standard output whose\n"
        "reader went away (status 1).\n"
        "Invoices are numbered in the order of FILE and rendered N at a time, each\n"
        "by a process of its own; the lines printed keep the order of FILE.\n"
        "A FILE of '-' is read whole from standard input before the first line is\n"
        "issued, and so is a named pipe; their lines are known as a file's are.\n"
        "A line (a CSV record) longer than 4 MiB stops the batch before anything\n"
        "is issued.\n"
        "FILE may hold invoices of lines: JSON Lines (a name ending in .jsonl or\n"
        ".ndjson, or a first line starting with '{'), one invoice object a line;\n"
        "or a table, CSV (a name ending in .csv, or a first line with commas and\n"
        "no tab) or tab-separated, with an 'invoice' column, whose adjacent rows\n"
        "of one key are one invoice, a line a row. A CSV without that column is\n"
        "the form above in commas.\n";
    c.options = {
        home_option_entry(),
        svg_only_option(&batch_args::svg_only, "write the SVGs only and print their paths"),
        option_of("again", "", "issue lines already issued once more", to_field(&batch_args::again)),
        einvoice_option(&batch_args::syntax, "e-invoices: ",
                        "\n(default: each client's einvoice_syntax, else the\nprofile's)"),
        jobs_option(&batch_args::jobs,
                    "render up to N invoices at once (default: the number\n"
                    "of online processors; 1 renders one after another)"),
    };
    c.run = run_batch;
    c.needs.home = true;
    c.needs.profile = true;
    c.needs.issuer = given_issuing<batch_args>;
    // Must make the type whose members the options above write to and that run_batch asks for with
    // context.args; the three change together.
    c.make_args = args_of<batch_args>();
    c.arguments.name = "FILE";
    // Exactly one word: run_batch takes positional.front() without looking whether the list is
    // empty.
    c.arguments.least = 1;
    c.arguments.most = 1;
    c.arguments.extra = positional_args::too_many::more_than_one;
    return c;
  }();
  return command;
}

namespace {

int run_batch(command_context& context) {
  const batch_args& args = context.args<batch_args>();
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  std::vector<std::string> problems = context.usage_problems();
  const std::optional<einvoice_syntax>& syntax = args.syntax;
  const std::size_t jobs = args.jobs;

  // Filled by the hook below at the profile step and dereferenced after it, so that step has to
  // come before the first use of read->input.
  std::optional<batch_read> read;
  // Stands in for the client file when the batch cannot name clients, so that *clients below is a
  // valid, empty book and not a null pointer.
  const client_book no_clients;
  const client_book* clients = &no_clients;
  const std::optional<int> stopped = context.ready(problems, [&](need next) -> std::optional<int> {
    if (next == need::profile) {
      result<batch_read> got = read_batch(args.positional.front());
      if (!got.ok()) return context.fail(got.error());
      read = std::move(got).value();
      // Problems are printed even when the batch goes on: usable() decides, not whether this list
      // is empty.
      for (const std::string& problem : read->problems) err << problem << '\n';
      err << std::flush;
      if (!read->usable()) return exit_failed;
    }
    // Read only for a batch that may name clients, so that a client file in
    // need of repair stops no other.
    if (next == need::clients && read->input.may_name_clients()) {
      clients = context.read_clients();
      if (clients == nullptr) return exit_failed;
    }
    // A stop asked for now lets the invoices in hand be finished.
    if (next == need::issuer) catch_stop_signals();
    return std::nullopt;
  });
  if (stopped) return *stopped;
  const batch_input& input = read->input;
  const seller_profile& profile = context.profile();
  const render_mode mode = args.svg_only ? render_mode::svg_only : render_mode::pdf;
  // effective_syntax folds the option and the profile into one value; the last member keeps
  // whether the option was given, which that value no longer shows.
  const einvoice_plan plan{effective_syntax(syntax, &profile), profile, syntax.has_value()};
  issuer& session = context.issuer();
  // The whole list is reported before the command gives up, so that a profile can be completed in
  // one go. This comes before the workers are made and before a line is issued.
  std::vector<std::string> missing = missing_to_issue(profile);
  for (const std::string& line : missing) report(err, "no invoice issued: " + line);
  if (!missing.empty()) return exit_failed;
  const batch_steps steps = issuer_steps(session, input, profile, *clients, plan, args.again);
  // Made after the last early return, so a refused batch sets up no workers. It is declared after
  // steps and so destroyed before them, which keeps steps.render in place for as long as the
  // workers may use it.
  forked_workers workers(mode, jobs, steps.render);
  // Eight jobs give blocks of 32 lines and two give blocks of 8, but one job gives blocks of a
  // single line, not of 4.
  batch_run_options run;
  run.progress = progress_wanted();
  // Blocks of a few times the workers: each costs one ledger flush and one
  // counter write, made while the workers render the block before. One
  // worker has nothing to overlap: its lines go one at a time, so that a
  // stop finishes the one invoice in hand.
  run.block = jobs == 1 ? 1 : 4 * jobs;
  const batch_summary summary = run_batch_lines(input, steps, workers, out, err, run);
  err << summary_line(input.name, summary) << std::flush;
  return batch_status(summary);
}

}  // namespace
}  // namespace qalo::invoice_tool
