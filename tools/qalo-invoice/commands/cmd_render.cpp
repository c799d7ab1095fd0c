#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "einvoice/pdf_attachment.h"
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/input/invoice_number.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/issue/issuing.h"
#include "qalo-invoice/home/home_ledger.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/home/number_set.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/seller/profile.h"
#include "qalo-invoice/issue/render_issued.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {
namespace {

// What the ledger holds of the numbers asked for: the first issued (not
// void) entry of each, and those it holds only as void; and the summary of
// its reading, which tells a line a stopped run cut off.
struct asked_entries {
  std::map<std::uint64_t, issued_invoice> issued;
  std::set<std::uint64_t> void_only;
  ledger_summary ledger;
};

// The entries of `numbers`, read a line at a time.
result<asked_entries> issued_entries(const home_store& store, const std::vector<std::uint64_t>& numbers) {
  asked_entries found;
  std::set<std::uint64_t> voided;
  const std::set<std::uint64_t> wanted(numbers.begin(), numbers.end());
  result<ledger_summary> read = store.read_entries([&](std::size_t, issued_invoice& entry) {
    const std::uint64_t number = entry.record.id;
    if (wanted.count(number) == 0) return;
    if (entry.is_void()) {
      voided.insert(number);
    } else if (found.issued.count(number) == 0) {
      found.issued.emplace(number, std::move(entry));
    }
  });
  if (!read.ok()) return failed{read.error()};
  found.ledger = std::move(read).value();
  for (std::uint64_t number : voided) {
    if (found.issued.count(number) == 0) found.void_only.insert(number);
  }
  return found;
}

struct render_args : command_args {
  bool missing = false;
};

int run_render(command_context& context);

}  // namespace

const command_def& render_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "render";
    c.summary = "render issued invoices again from the ledger";
    c.usage = "[--home HOME] NUMBER... | --missing";
    c.description = "Renders the SVG and PDF (or the SVG alone, as issued), and the e-invoice\n"
        "of those issued with one, of invoices already\n"
        "issued, again, from the ledger and the seller profile and template each\n"
        "was issued with (kept in HOME/invoice/issued), under the home's\n"
        "lock; the counter and the ledger are left as they are. Prints the number\n"
        "and the path of each. A number not in the ledger, or void, is an error\n"
        "(status 1) and nothing is rendered. An invoice whose kept profile or\n"
        "template is missing or changed is not rendered (status 1) and its files\n"
        "stay as they are; one issued before they were kept renders with today's,\n"
        "with a warning.\n";
    c.options = {
        home_option_entry(),
        option_of("missing", "", "render every invoice whose PDF (or SVG), or e-invoice,\n"
         "is missing, or whose PDF lacks its e-invoice", to_field(&render_args::missing)),
    };
    c.run = run_render;
    // Rendering writes into the outbox: not while another run issues there.
    // It reads the ledger itself, a line at a time.
    c.needs.home = true;
    c.needs.lock = lock_need::exclusive;
    c.make_args = args_of<render_args>();
    c.arguments.name = "NUMBER";
    c.arguments.most = SIZE_MAX;
    return c;
  }();
  return command;
}

namespace {

// The numbers given, each checked; what is wrong with them, or with the
// choice between them and --missing, goes into `problems`.
std::vector<std::uint64_t> asked_numbers(const render_args& args, std::vector<std::string>& problems) {
  if (args.missing && !args.positional.empty()) problems.emplace_back("give NUMBER... or --missing, not both");
  if (!args.missing && args.positional.empty()) problems.emplace_back("missing NUMBER (or --missing)");
  std::vector<std::uint64_t> numbers;
  for (const std::string& text : args.positional) {
    std::uint64_t number = 0;
    if (read_invoice_number(text, number)) {
      numbers.push_back(number);
    } else {
      problems.push_back(quoted_value(text) + " is not an invoice number");
    }
  }
  return numbers;
}

// Renders entries of the ledger one at a time, in one staging directory
// for the run's invoices, not one each.
class entry_renderer {
 public:
  entry_renderer(const home_store& store, const home_paths& home, std::ostream& out, std::ostream& err)
      : store_(store), home_(home), out_(out), err_(err) {}

  // Renders `entry` from what it was issued with, and prints its number and
  // path; one not rendered is reported and counted as failed. False when
  // standard output failed.
  bool render(const issued_invoice& entry) {
    render_mode mode = mode_of(entry);
    // What was issued, or nothing: never today's profile for an invoice
    // issued with another.
    result<issued_from> source = issued_source(entry, store_, home_);
    if (!source.ok()) {
      failed_ = true;
      report(err_, source.error());
      return true;
    }
    if (!source.value().warning.empty()) report(err_, source.value().warning);
    invoice_outcome outcome = render_issued(entry, source.value().source, home_, mode, &stage_);
    write_library_lines(err_, outcome.library_lines);
    for (const std::string& problem : outcome.problems) report(err_, problem);
    if (!outcome.einvoice_error.empty()) {
      failed_ = true;
      report(err_, "invoice " + std::to_string(entry.record.id) + ": its e-invoice was not made: " +
                       outcome.einvoice_error);
      return true;
    }
    if (!outcome.ok) {
      failed_ = true;
      report(err_, "invoice " + std::to_string(entry.record.id) + ": its " +
                       (mode == render_mode::pdf ? "PDF" : "SVG") + " was not made");
      return true;
    }
    out_ << entry.record.id << '\t' << outcome.path << '\n';
    return output_ok(out_, err_);
  }

  // Whether any entry was not rendered.
  bool failed() const { return failed_; }

 private:
  const home_store& store_;
  const home_paths& home_;
  std::ostream& out_;
  std::ostream& err_;
  render_stage stage_;
  bool failed_ = false;
};

// Whether the files of issued `entry` want rendering again: its PDF (or
// SVG), or its e-invoice, is missing, or its PDF lacks its e-invoice.
bool files_wanted(const issued_invoice& entry) {
  qalo::bz::invoice record = renderable(entry);
  const bool pdf = mode_of(entry) == render_mode::pdf;
  const bool einvoice = entry.einvoice.value_or(einvoice_syntax::none) != einvoice_syntax::none;
  const std::string path = record.outbox_path(pdf ? ".pdf" : ".svg");
  return !exists(path) || (einvoice && !exists(record.outbox_path(".xml"))) ||
         (einvoice && pdf && !einvoice::read_attachment(path, einvoice::attachment_name).error.empty());
}

// Renders every entry whose files are wanted (--missing); its exit status,
// but for the entries that failed, which `renderer` tells.
int render_missing(command_context& context, const home_store& store, entry_renderer& renderer) {
  // The ledger is read twice, a line at a time: first for the lines of
  // the entries whose files are missing, all found before any is
  // rendered, then to render those.
  number_set wanted_lines;
  result<ledger_summary> first = store.read_entries([&](std::size_t line, const issued_invoice& entry) {
    if (!entry.is_void() && files_wanted(entry)) wanted_lines.insert(line);
  });
  if (!first.ok()) return context.fail(first.error());
  if (wanted_lines.empty()) return exit_ok;
  bool written = true;
  result<ledger_summary> second = store.read_entries([&](std::size_t line, const issued_invoice& entry) {
    if (written && wanted_lines.contains(line)) written = renderer.render(entry);
  });
  if (!second.ok()) return context.fail(second.error());
  return written ? exit_ok : exit_failed;
}

// Renders the invoices `numbers`, in order, once each is found issued in the
// ledger; its exit status, as render_missing()'s.
int render_numbers(command_context& context, const home_store& store, const std::vector<std::uint64_t>& numbers,
                   entry_renderer& renderer) {
  // Every number is looked up before anything is rendered.
  result<asked_entries> found = issued_entries(store, numbers);
  if (!found.ok()) return context.fail(found.error());
  const std::map<std::uint64_t, issued_invoice>& entries = found.value().issued;
  bool unknown = false;
  for (std::uint64_t number : numbers) {
    if (entries.count(number) != 0) continue;
    // A void number was given out but never completed: it has no page.
    const bool is_void = found.value().void_only.count(number) != 0;
    report(context.err, "invoice " + std::to_string(number) +
                            (is_void ? " is void, so there is nothing to render"
                                     : " is " + not_in_ledger(cut_off_naming(store, found.value().ledger, number))));
    unknown = true;
  }
  if (unknown) return exit_failed;
  for (std::uint64_t number : numbers) {
    if (!renderer.render(entries.at(number))) return exit_failed;
  }
  return exit_ok;
}

int run_render(command_context& context) {
  const render_args& args = context.args<render_args>();
  std::vector<std::string> problems = context.usage_problems();
  const std::vector<std::uint64_t> numbers = asked_numbers(args, problems);
  if (auto status = context.ready(problems)) return *status;
  const home_paths& home = context.paths();
  const home_store& store = context.store();
  if (!open_home(home, context.err)) return exit_failed;
  entry_renderer renderer(store, home, context.out, context.err);
  const int status =
      args.missing ? render_missing(context, store, renderer) : render_numbers(context, store, numbers, renderer);
  if (status != exit_ok) return status;
  return renderer.failed() ? exit_failed : exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
