#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/home/asked_entries.h"
#include "qalo-invoice/home/home_ledger.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/number_set.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/input/invoice_number.h"
#include "qalo-invoice/issue/entry_renderer.h"
#include "qalo-invoice/issue/issuing.h"
#include "qalo-invoice/issue/missing_files.h"

namespace qalo::invoice_tool {
namespace {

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
