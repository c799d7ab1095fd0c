#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "einvoice/pdf_attachment.h"
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/input/invoice_number.h"
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/issue/issuing.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/seller/profile.h"
#include "qalo-invoice/issue/render_issued.h"
#include "qalo-invoice/cli/stop_signals.h"

namespace qalo::invoice_tool {
namespace {

// The issued (not void) entry of `number`, or null.
const ledger_entry* issued_entry(const ledger_scan& ledger, std::uint64_t number) {
  for (const auto& [line, entry] : ledger.entries) {
    if (entry.record.id == number && !entry.is_void()) return &entry;
  }
  return nullptr;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

struct render_args : command_args {
  bool missing = false;
};

int run_render(command_context& context);

}  // namespace

const command_def& render_command() {
  static const command_def command{
      "render",
      "render issued invoices again from the ledger",
      "[--home HOME] NUMBER... | --missing",
      "Renders the SVG and PDF (or the SVG alone, as issued), and the e-invoice\n"
      "of those issued with one, of invoices already\n"
      "issued, again, from the ledger and the seller profile and template each\n"
      "was issued with (kept in HOME/invoice/issued), under the home's\n"
      "lock; the counter and the ledger are left as they are. Prints the number\n"
      "and the path of each. A number not in the ledger is an error (status 1)\n"
      "and nothing is rendered. An invoice whose kept profile or template is\n"
      "missing or changed is not rendered (status 1) and its files stay as\n"
      "they are; one issued before they were kept renders with today's, with\n"
      "a warning.\n",
      {
          home_option_entry(),
          {"missing", "", 1,
           "render every invoice whose PDF (or SVG), or e-invoice,\n"
           "is missing, or whose PDF lacks its e-invoice",
           "", {}, '\0', to_field(&render_args::missing)},
      },
      "",
      run_render,
      true,
      env_layout::after,
      // Rendering writes into the outbox: not while another run issues there.
      {true, lock_need::exclusive, true},
      [] { return std::make_unique<render_args>(); },
  };
  return command;
}

namespace {

int run_render(command_context& context) {
  const render_args& args = context.args<render_args>();
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  std::vector<std::string> problems = context.usage_problems();
  const bool missing = args.missing;
  if (missing && !args.positional.empty()) problems.emplace_back("give NUMBER... or --missing, not both");
  if (!missing && args.positional.empty()) problems.emplace_back("missing NUMBER (or --missing)");
  std::vector<std::uint64_t> numbers;
  for (const std::string& text : args.positional) {
    std::uint64_t number = 0;
    if (read_invoice_number(text, number)) {
      numbers.push_back(number);
    } else {
      problems.push_back("'" + text + "' is not an invoice number");
    }
  }
  if (auto status = context.ready(problems)) return *status;
  const home_paths& home = context.paths();
  const ledger_scan& ledger = context.ledger();

  std::vector<const ledger_entry*> wanted;
  if (missing) {
    for (const auto& [line, entry] : ledger.entries) {
      if (entry.is_void()) continue;
      qalo::bz::invoice record = renderable(entry);
      const bool pdf = mode_of(entry) == render_mode::pdf;
      const bool einvoice = !entry.tag(tags::einvoice).empty() && entry.tag(tags::einvoice) != "none";
      const std::string path = record.outbox_path(pdf ? ".pdf" : ".svg");
      if (!exists(path) || (einvoice && !exists(record.outbox_path(".xml"))) ||
          (einvoice && pdf && !einvoice::read_attachment(path, einvoice::attachment_name).error.empty())) {
        wanted.push_back(&entry);
      }
    }
  } else {
    // Every number is looked up before anything is rendered.
    bool unknown = false;
    for (std::uint64_t number : numbers) {
      const ledger_entry* entry = issued_entry(ledger, number);
      if (entry == nullptr) {
        report(err, "invoice " + std::to_string(number) + " is not in the ledger");
        unknown = true;
      }
      wanted.push_back(entry);
    }
    if (unknown) return exit_failed;
  }

  bool failed = false;
  for (const ledger_entry* entry : wanted) {
    render_mode mode = mode_of(*entry);
    // What was issued, or nothing: never today's profile for an invoice
    // issued with another.
    result<issued_from> source = issued_source(*entry, home);
    if (!source.ok()) {
      failed = true;
      report(err, source.error());
      continue;
    }
    if (!source.value().warning.empty()) report(err, source.value().warning);
    invoice_outcome outcome = render_issued(*entry, source.value().source, home, mode);
    write_library_lines(err, outcome.library_lines);
    for (const std::string& problem : outcome.problems) report(err, problem);
    if (!outcome.einvoice_error.empty()) {
      failed = true;
      report(err, "invoice " + std::to_string(entry->record.id) + ": its e-invoice was not made: " +
                      outcome.einvoice_error);
      continue;
    }
    if (!outcome.ok) {
      failed = true;
      report(err, "invoice " + std::to_string(entry->record.id) + ": its " +
                      (mode == render_mode::pdf ? "PDF" : "SVG") + " was not made");
      continue;
    }
    out << entry->record.id << '\t' << outcome.path << '\n';
    if (!output_ok(out, err)) return exit_failed;
  }
  return failed ? exit_failed : exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
