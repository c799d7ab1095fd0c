/*
 * Issues one invoice per data line of a tab-separated file and renders several at once while
 * numbers and reports keep the file's order. run_batch() reads the header, looks up which lines an
 * earlier run issued, then takes up lines one by one: fill_line() makes the record, the session
 * numbers it, and a worker renders it. Each line taken up waits in a queue under a ticket until
 * the lines before it are done, and then its report is written and counted. The session must be
 * started, and the profile complete, before a line is numbered.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "invoice/invoice.h"
#include "qalo-invoice/batch_file.h"
#include "qalo-invoice/batch_resume.h"
#include "qalo-invoice/command.h"
#include "qalo-invoice/command_context.h"
#include "qalo-invoice/einvoice_for.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/files.h"
#include "qalo-invoice/issuing.h"
#include "qalo-invoice/ledger.h"
#include "qalo-invoice/messages.h"
#include "qalo-invoice/money.h"
#include "qalo-invoice/profile.h"
#include "qalo-invoice/profile_checks.h"
#include "qalo-invoice/progress.h"
#include "qalo-invoice/render_issued.h"
#include "qalo-invoice/render_workers.h"
#include "qalo-invoice/shared_options.h"
#include "qalo-invoice/stop_signals.h"

namespace qalo::invoice_tool {
namespace {

// The column of the buyer's country, which is not a record field: its
// position among the header's cells, taken out of them.
constexpr const char* country_column = "buyer_country";
// The position is the one before the removal, which is where fill_line() finds the cell in a data
// line: issue_date, buyer_country, concept gives 1 and leaves two cells. The first match alone is
// taken, so a second call that still finds one tells of a column given twice.
std::optional<std::size_t> take_country_column(std::vector<std::string>& cells) {
  auto found = std::find(cells.begin(), cells.end(), country_column);
  if (found == cells.end()) return std::nullopt;
  std::size_t at = static_cast<std::size_t>(found - cells.begin());
  cells.erase(found);
  return at;
}

// Fills the record of one data line and checks that it fits the template,
// and puts the buyer's country into `tags` when the line gives one; the
// problems say why it cannot be. With both VAT columns, the empty one of a
// line is not given.
std::vector<std::string> fill_line(const std::vector<field>& columns, std::optional<std::size_t> country_at,
                                   const std::string& line, const seller_profile& profile,
                                   qalo::bz::invoice& record, invoice_amounts& amounts,
                                   std::map<std::string, std::string>& tags) {
  std::vector<std::string> cells = split_cells(line);
  const std::size_t wanted = columns.size() + (country_at ? 1 : 0);
  if (cells.size() != wanted) {
    return {std::to_string(cells.size()) + " cells where the header has " + std::to_string(wanted)};
  }
  if (country_at) {
    // Taken out before the fields are read, so that cells[i] belongs to columns[i] again. An empty
    // cell leaves the tags alone, and a refused country ends the line before its other fields are
    // looked at.
    std::string given = cells[*country_at];
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(*country_at));
    if (!given.empty()) {
      std::string country;
      if (std::string refusal = check_country(given, country); !refusal.empty()) {
        return {std::string(country_column) + ": " + refusal};
      }
      tags[buyer_country_tag] = country;
    }
  }
  // A VAT cell may be left out as empty just when the header has both columns; with one, an empty
  // cell is passed on to fill_record() like any other. A line that fills both passes both on.
  const bool both_vats = std::count(columns.begin(), columns.end(), field::total_vat) +
                            std::count(columns.begin(), columns.end(), field::vat_rate) ==
                        2;
  field_set values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const field_info& info = all_fields()[static_cast<std::size_t>(columns[i])];
    bool vat_column = columns[i] == field::total_vat || columns[i] == field::vat_rate;
    if (both_vats && vat_column && cells[i].empty()) continue;
    values[static_cast<std::size_t>(columns[i])] = field_value{cells[i], std::string(info.column)};
  }
  std::vector<std::string> problems = fill_record(values, record, amounts);
  if (problems.empty()) {
    // The fit is judged from the record and amounts, so it is asked for once fill_record() has
    // filled them without a problem.
    if (std::string fit = fit_problem(profile, record, amounts); !fit.empty()) problems.push_back(fit);
  }
  return problems;
}

// The jobs option's value: a whole number of 1 or more, or 0 when it is not.
std::size_t jobs_value(const std::string& text) {
  // Nine digits at most keep the value within 999999999, which stoul() can hold even where
  // unsigned long has 32 bits, so it does not throw. "0" and "000" pass this check and come out as
  // 0, refused like the rest.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<std::size_t>(std::stoul(text));
}

// Made by the function at the end of batch_command()'s table, which is why read_jobs() may cast
// down to it. An empty syntax leaves the choice to the profile.
struct batch_args : command_args {
  bool svg_only = false;
  bool again = false;
  std::optional<einvoice_syntax> syntax;
  std::size_t jobs = default_jobs();
};

// -j N; refused whole, as the message names it by its letter.
std::string read_jobs(command_args& args, std::string_view, const std::string& value) {
  std::size_t& jobs = static_cast<batch_args&>(args).jobs;
  jobs = jobs_value(value);
  return jobs == 0 ? "-j needs a whole number of 1 or more, not '" + value + "'" : "";
}

// One data line from the moment it is taken up until its report is written.
struct line_state {
  std::string where;        // "FILE:LINE: "
  bool done = false;        // rendered, or failed or skipped before that
  bool stepped = false;     // counted by the bar already
  bool skipped = false;     // issued by an earlier run of the same batch
  bool remade = false;      // so issued, but its files were missing: rendered now
  std::uint64_t number = 0; // the earlier run's number, when skipped or remade
  // Filled in two steps: number and path before the rendering, ok and the messages again after it.
  issue_outcome outcome;
};

// An unset TERM does not rule the bar out; a standard error sent to a file or pipe does.
bool progress_wanted() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDERR_FILENO) == 1 && !(term != nullptr && std::string(term) == "dumb");
}

int run_batch(command_context& context);

}  // namespace

const command_def& batch_command() {
  static const command_def command{
      "batch",
      "issue one invoice per line of a tab-separated file",
      "[--home HOME] [--svg-only] [--again] [--einvoice S] [-j N] FILE",
      "Issues one invoice per line of FILE, in order. FILE is tab-separated; its\n"
      "first line names the columns, in any order: issue_date, due_date,\n"
      "client_ref, concept, subtotal and total_vat or vat_rate are required;\n"
      "cli_addr1, cli_addr2, cli_addr3, file_tag and buyer_country (the\n"
      "client's country for the e-invoice) may be added. With both\n"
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
      "issued; its lines are known as a file's are.\n",
      {
          home_option_entry(),
          svg_only_option(&batch_args::svg_only, "write the SVGs only and print their paths"),
          {"again", "", 1, "issue lines already issued once more", "", {}, '\0', to_field(&batch_args::again)},
          einvoice_option(&batch_args::syntax, "e-invoices: ", " (default: the profile's)"),
          {"jobs", "N", 1,
           "render up to N invoices at once (default: the number\n"
           "of online processors; 1 renders one after another)",
           "", {}, 'j', read_jobs},
      },
      "",
      run_batch,
      true,
      env_layout::after,
      {true},
      [] { return std::make_unique<batch_args>(); },
  };
  return command;
}

namespace {

int run_batch(command_context& context) {
  const batch_args& args = context.args<batch_args>();
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  // Problems are collected first so that one run names them together; ready() gives a status when
  // the command ends here.
  std::vector<std::string> problems = context.usage_problems();
  if (args.positional.empty()) problems.emplace_back("missing FILE");
  if (args.positional.size() > 1) problems.emplace_back("more than one FILE given");
  if (auto status = context.ready(problems)) return *status;
  const std::optional<einvoice_syntax>& syntax = args.syntax;
  const std::size_t jobs = args.jobs;

  const std::string& file = args.positional.front();
  std::string content;
  // Standard input is read whole first, so that its lines are known by the
  // content's hash and line numbers just as a file's are.
  std::string failure = file == "-" ? read_standard_input(content) : read_whole_file(file, content);
  if (!failure.empty()) return context.fail(failure);
  std::vector<std::string> lines = split_lines(without_bom(content));
  if (lines.empty()) {
    err << file << ": no header line\n" << std::flush;
    return exit_failed;
  }
  std::vector<std::string> header_cells = split_cells(lines.front());
  std::optional<std::size_t> country_at = take_country_column(header_cells);
  // The second call takes a repeated column out too, so that the repeat is reported in its own
  // words below, beside what parse_header() finds.
  bool country_twice = country_at && take_country_column(header_cells);
  header_result header = parse_header(header_cells);
  if (country_twice) header.problems.push_back(std::string("column '") + country_column + "' given twice");
  for (const std::string& problem : header.problems) err << file << ":1: " << problem << '\n';
  err << std::flush;
  if (!header.problems.empty()) return exit_failed;

  if (!context.read_profile()) return exit_failed;
  const seller_profile& profile = context.profile();
  // A stop asked for now lets the invoices in hand be finished.
  catch_stop_signals();
  render_mode mode = args.svg_only ? render_mode::svg_only : render_mode::pdf;
  const einvoice_plan plan{effective_syntax(syntax, &profile), profile};
  issuer* started = context.start_issuing(mode, plan.syntax);
  if (started == nullptr) return exit_failed;
  issuer& session = *started;
  std::vector<std::string> missing = missing_to_issue(profile);
  for (const std::string& line : missing) report(err, "no invoice issued: " + line);
  if (!missing.empty()) return exit_failed;
  const batch_origins origins = origins_of(lines);
  // Indexed like lines, the header's slot included. With --again the slots are all empty, so each
  // line is treated as new.
  const std::vector<std::optional<ledger_entry>> already =
      args.again ? std::vector<std::optional<ledger_entry>>(lines.size())
                           : earlier_entries(session.ledger(), origins, batch_hash(content));

  // Counts just the lines the loop below does not pass over as empty, so that a full run brings
  // the bar to its end. The header is known to exist by now, which makes begin() + 1 valid.
  std::size_t total = static_cast<std::size_t>(
      std::count_if(lines.begin() + 1, lines.end(), [](const std::string& line) { return !line.empty(); }));
  progress_bar bar(err, progress_wanted(), total);
  std::size_t issued = 0, failed = 0, skipped = 0, remade = 0;
  bool output_failed = false;

  // Lines are numbered in file order and rendered up to `jobs` at once;
  // their reports are written in file order as soon as every line before
  // them is done.
  std::deque<line_state> in_hand;
  std::size_t first_ticket = 0;  // the ticket of in_hand.front()
  // Writes and drops finished lines from the front and stops at the first one still in work. It
  // moves first_ticket in step with in_hand, which is what keeps ticket - first_ticket a right
  // index.
  auto write_ready = [&] {
    while (!in_hand.empty() && in_hand.front().done) {
      line_state& state = in_hand.front();
      // The bar shares standard error with the reports, so it is taken off before they are
      // written.
      bar.clear();
      const issue_outcome& outcome = state.outcome;
      bool line_failed = false;
      if (state.skipped) {
        ++skipped;
        err << state.where << "already issued as invoice " << state.number
            << "; skipped (--again issues it again)\n";
      } else {
        if (state.remade) {
          err << state.where << "already issued as invoice " << state.number
              << "; its files were missing and are made again\n";
        }
        write_library_lines(err, outcome.library_lines);
        for (const std::string& problem : outcome.problems) err << state.where << problem << '\n';
        line_failed = !outcome.ok;
      }
      err << std::flush;
      if (!state.skipped && outcome.ok) {
        // Counted even when standard output has failed, since the invoice exists; just the
        // printing stops after the first failure.
        ++(state.remade ? remade : issued);
        if (!output_failed) {
          out << outcome.number << '\t' << outcome.path << '\n';
          output_failed = !output_ok(out, err);
        }
      } else if (line_failed) {
        ++failed;
      }
      // Each line steps the bar once: here, or in finish() if it was done while others stood
      // before it.
      if (!state.stepped) bar.step(line_failed);
      in_hand.pop_front();
      ++first_ticket;
    }
  };
  // Marks a line done but leaves the writing to write_ready(), which must be called next. With
  // tickets 5, 6 and 7 in hand, 7 is found at index 2 and steps the bar at once, while 5 is at the
  // front and is stepped by write_ready().
  auto finish = [&](std::size_t ticket) {
    line_state& state = in_hand[ticket - first_ticket];
    state.done = true;
    // A line behind others still rendering is counted now, reported later.
    if (ticket != first_ticket) {
      state.stepped = true;
      bar.step(!state.skipped && !state.outcome.ok);
    }
  };

  render_workers workers(mode, jobs);
  // Kept outside the loop below so that the walk goes on where a full set of workers stopped it.
  // Index 0 is the header.
  std::size_t i = 1;
  for (;;) {
    // A stop signal or a failed output ends the taking up of lines, while the workers already
    // started are still waited for below.
    for (; i < lines.size() && workers.has_room() && stop_signal() == 0 && !output_failed; ++i) {
      if (lines[i].empty()) continue;
      const std::size_t line_number = i + 1;
      // Tickets run on without gaps: with first_ticket 3 and two lines in hand, this one gets 5.
      const std::size_t ticket = first_ticket + in_hand.size();
      // The reference stays good until write_ready() drops the line, as a deque does not move its
      // elements when it grows or shrinks at an end.
      line_state& state = in_hand.emplace_back();
      state.where = file + ":" + std::to_string(line_number) + ": ";
      if (const std::optional<ledger_entry>& earlier = already[i]) {
        state.number = earlier->record.id;
        if (files_missing(*earlier)) {
          // Numbered by a run that ended before its files were made.
          state.remade = true;
          state.outcome.number = state.number;
          // The path follows the mode the invoice was issued in, not this run's --svg-only.
          const bool pdf = mode_of(*earlier) == render_mode::pdf;
          state.outcome.path = renderable(*earlier).outbox_path(pdf ? ".pdf" : ".svg");
          workers.start([&session, entry = *earlier] { return session.render(entry); }, state.number, ticket);
        } else {
          state.skipped = true;
          finish(ticket);
        }
      } else {
        qalo::bz::invoice record;
        invoice_amounts amounts;
        // These tell where the line comes from: the batch, the line's key, its occurrence and its
        // place in the file. They go to session.number() with the record.
        std::map<std::string, std::string> tags{{"batch", origins.identity},
                                                {"key", origins.lines[i].key},
                                                {"seq", std::to_string(origins.lines[i].seq)},
                                                {"line", std::to_string(line_number)}};
        state.outcome.problems = fill_line(header.columns, country_at, lines[i], profile, record, amounts, tags);
        if (state.outcome.problems.empty()) {
          if (amounts.rate_basis_points) tags["vat_rate"] = rate_text(*amounts.rate_basis_points);
          // A line the e-invoice could not carry (a date that is not a
          // calendar date above all) fails before it is numbered; what the
          // library refuses it says itself, first.
          std::string refusal =
              close_problems(record).empty() ? einvoice_problem(record, tags, plan, tags[buyer_country_tag]) : "";
          // The lookup with [] above makes an empty entry when the line gave no country; it is
          // taken out so that number() does not get an empty tag.
          if (tags[buyer_country_tag].empty()) tags.erase(buyer_country_tag);
          if (refusal.empty()) {
            state.outcome = session.number(record, tags);
          } else {
            state.outcome.problems.push_back("invoice not issued: " + refusal);
          }
        }
        if (state.outcome.ok) {
          // The entry just numbered is taken to be the last in the ledger, so nothing may be
          // numbered between number() and this line.
          const ledger_entry& entry = session.ledger().entries.back().second;
          workers.start([&session, &entry] { return session.render(entry); }, state.outcome.number, ticket);
        } else {
          finish(ticket);
        }
      }
      // Called after each line so that skipped and failed ones are reported without waiting for a
      // worker to end, when no line before them is still in work.
      write_ready();
    }
    // A line in hand is either done or with a worker, so with none busy the queue has been written
    // out and the run is over.
    if (workers.busy() == 0) break;
    render_workers::done rendered = workers.wait();
    // Number and path stay as set before the rendering. With two jobs and tickets 0 and 1, if 1
    // ends first the bar steps and its report waits; when 0 ends, write_ready() writes 0 and then
    // 1.
    issue_outcome& outcome = in_hand[rendered.ticket - first_ticket].outcome;
    outcome.ok = rendered.result.ok;
    outcome.library_lines = std::move(rendered.result.library_lines);
    outcome.problems = std::move(rendered.result.problems);
    finish(rendered.ticket);
    write_ready();
  }
  bar.clear();
  err << file << ": issued " << issued << ", failed " << failed;
  if (skipped > 0) err << ", skipped " << skipped << " already issued";
  if (remade > 0) err << ", made again " << remade;
  if (int signal = stop_signal()) err << "; stopped by signal " << signal;
  err << '\n' << std::flush;
  // A stop outranks failed lines: after SIGINT the status is 130 even if some failed. Skipped and
  // remade lines do not make a run fail.
  if (int signal = stop_signal()) return stopped_status(signal);
  return failed == 0 && !output_failed ? exit_ok : exit_failed;
}

}  // namespace
}  // namespace qalo::invoice_tool
