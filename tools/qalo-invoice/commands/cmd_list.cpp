/*
 * Prints the ledger's entries that pass the filters given, as a table, TSV, CSV or JSON. The
 * options fill a list_args, with read_bound turning --from and --to into numbers or dates.
 * run_list first reads the accounts book and reports damaged lines, then walks the accounts and
 * lets keeps decide on each entry once its state for today is known. The table takes one walk more
 * than the other formats, to learn its column widths before the first row. Damage does not stop
 * the listing, but it changes the exit status.
 */
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/table.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/invoice_listing.h"
#include "qalo-invoice/commands/ledger_problems.h"
#include "qalo-invoice/commands/listing_format.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/home/accounts.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/input/environment.h"
#include "qalo-invoice/input/invoice_number.h"

namespace qalo::invoice_tool {
namespace {

// A bound of --from or --to: an invoice number or an issue date.
struct listing_bound {
  // One call of read_bound sets one of the two; with neither set there is no bound. keeps tests
  // them apart, so --from may be a number while --to is a date.
  std::optional<std::uint64_t> number;
  std::optional<std::string> date;
};

// Returns an empty string when the text was read, else the complaint to show. The date form is
// tried first, so 2024-03-01 becomes a date bound and only other text is tried as a number.
std::string read_bound(const std::string& text, listing_bound& bound) {
  if (check_iso_date("", text).empty()) {
    bound.date = text;
    return "";
  }
  std::uint64_t number = 0;
  if (!read_invoice_number(text, number)) return quoted_value(text) + " is neither an invoice number nor a date YYYY-MM-DD";
  bound.number = number;
  return "";
}

// The three flags narrow the listing together rather than widen it: --overdue with --paid lists
// nothing, since an entry has one state.
struct list_args : command_args {
  listing_format format = listing_format::table;
  listing_bound from;
  listing_bound to;
  std::optional<std::string> client;
  bool unpaid = false;
  bool overdue = false;
  bool paid = false;
};

// Which entries the listing shows: those every filter given keeps.
bool keeps(const list_args& args, const listed_entry& listed) {
  const issued_invoice& entry = listed.entry;
  const std::uint64_t id = entry.record.id;
  // Both ends are included: from 10 to 12 keeps 10, 11 and 12. Void entries can pass here, as they
  // do have a number.
  if ((args.from.number && id < *args.from.number) || (args.to.number && id > *args.to.number)) return false;
  if (args.from.date || args.to.date) {
    // A void entry has no issue date; an older one of free text is none
    // that can be placed between dates.
    const std::string& issued = entry.record.issue_date;
    if (entry.is_void() || !check_iso_date("", issued).empty()) return false;
    // Dates written YYYY-MM-DD sort as text in calendar order ("2024-09-30" < "2024-10-01"), which
    // holds only because the line above dropped every other form. An entry issued on the bound's
    // own day is kept.
    if ((args.from.date && issued < *args.from.date) || (args.to.date && issued > *args.to.date)) return false;
  }
  if (args.client) {
    if (entry.is_void()) return false;
    // The client_ref matches on any part of it, case included, while the client key must match
    // whole.
    if (entry.record.client_ref.find(*args.client) == std::string::npos && entry.client != *args.client) {
      return false;
    }
  }
  if (args.unpaid && !is_unpaid(listed.state)) return false;
  if (args.overdue && listed.state != account_state::overdue) return false;
  // Without --paid, an entry that came this far is kept.
  return !args.paid || listed.state == account_state::paid;
}

// Declared ahead because list_command stores its address; the body follows below, in the same
// unnamed namespace.
int run_list(command_context& context);

}  // namespace

// The definition is built once, on the first call, and lives until the program ends, so callers
// may hold on to the reference.
const command_def& list_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "list";
    c.summary = "list the invoices in the ledger";
    c.usage = "[--home HOME] [--format FORMAT] [FILTER]...";
    c.description = "Lists the invoices in HOME/invoice/ledger: number, issue and due date,\n"
        "client, concept, subtotal, VAT, total, what is owed and state. What is\n"
        "owed is the total less what its credit notes credit and its payments not\n"
        "reversed, plus its refunds not reversed (HOME/invoice/payments);\n"
        "negative when money is due back. The state is open (nothing paid),\n"
        "part-paid, overdue (either, and today is past its due date), paid,\n"
        "credited (in full), refund due (a credit note of an invoice paid), void\n"
        "or credit note; a credit note and a void number owe nothing. The filters\n"
        "(the options after --format) all apply at once.\n"
        "A damaged line is reported as LEDGER:LINE: reason, and so is a word the\n"
        "tool does not write (a key given twice, a bad value), a\n"
        "line whose lines disagree with its amounts (not listed, its figures not\n"
        "counted), a last line a stopped run cut off (left out), and so is a\n"
        "payments line damaged or not fitting those before it, as\n"
        "PAYMENTS:LINE: reason; the listing goes on, and the exit status is 1.\n";
    // The description calls the options after --format the filters, so a new filter belongs below
    // it and any other option above.
    c.options = {
        home_option_entry(),
        listing_format_option(&list_args::format, "\n(one array of objects, money as decimal texts and its\ncurrency)"),
        option_of("from", "N|D", "only invoices numbered N or above, or issued on day D\n(YYYY-MM-DD) or later",
                  to_field(&list_args::from, std::function(read_bound))),
        option_of("to", "N|D", "only invoices numbered N or below, or issued on day D\n(YYYY-MM-DD) or before",
                  to_field(&list_args::to, std::function(read_bound))),
        option_of("client", "TEXT", "only invoices whose client contains TEXT, or whose\nclient key is TEXT",
                  to_field(&list_args::client)),
        option_of("unpaid", "", "only invoices open, part-paid or overdue", to_field(&list_args::unpaid)),
        option_of("overdue", "", "only invoices overdue", to_field(&list_args::overdue)),
        option_of("paid", "", "only invoices paid", to_field(&list_args::paid)),
    };
    c.run = run_list;
    c.needs.home = true;
    c.make_args = args_of<list_args>();
    return c;
  }();
  return command;
}

namespace {

int run_list(command_context& context) {
  const list_args& args = context.args<list_args>();
  std::ostream& out = context.out;
  std::vector<std::string> problems = context.usage_problems();
  if (auto status = context.ready(problems)) return *status;
  const listing_format format = args.format;
  // Read once, so that the width pass and the row pass judge overdue by the same day even if
  // midnight falls between them.
  const std::string today = today_from_environment();

  // The ledger is read a line at a time, so that no row is held: first for
  // the problems and what its credit notes credit, then for the table's
  // widths, then for the rows.
  const home_store& store = context.store();
  result<accounts_book> book = read_accounts_book(store, context.paths());
  if (!book.ok()) return context.fail(book.error());
  // Damage found in either file adds to one count, which is looked at only for the exit status at
  // the end.
  const std::size_t damaged =
      report_ledger_problems(context.err, store.name_of(store_part::ledger), book.value().ledger) +
      report_payments_problems(context.err, store.name_of(store_part::payments), book.value().payments);

  // Hands each entry the filters keep to `on_listed`, with its account.
  auto each_listed = [&](const std::function<void(const listed_entry&)>& on_listed) {
    return each_account(store, book.value(), [&](const issued_invoice& entry, const invoice_account& account) {
      // The state is worked out here once, so the filters and the printed row cannot disagree
      // about it.
      const listed_entry listed{entry, account, account.state(today)};
      if (keeps(args, listed)) on_listed(listed);
    });
  };
  table_layout layout(listing_columns());
  // The widths must come from the same kept entries as the rows written later. The header waits
  // for this walk to succeed, so a failure in it leaves no half table.
  if (format == listing_format::table) {
    std::string failure = each_listed([&](const listed_entry& listed) { layout.widen(listing_row(listed)); });
    if (!failure.empty()) return context.fail(failure);
    layout.write_header(out);
  }
  if (format == listing_format::tsv) write_tsv_header(out, listing_columns());
  if (format == listing_format::csv) write_csv_header(out, listing_columns());
  // Made whatever the format, so its constructor must print nothing by itself.
  json_array_out array(out);
  std::string failure = each_listed([&](const listed_entry& listed) {
    if (format == listing_format::json) {
      array.write(listing_object(listed));
    } else if (format == listing_format::tsv) {
      write_tsv_row(out, listing_row(listed));
    } else if (format == listing_format::csv) {
      // CSV gets the raw cells, as its writer does its own quoting; the other formats take the
      // default cells.
      write_csv_row(out, listing_row(listed, raw_cell));
    } else {
      layout.write_row(out, listing_row(listed));
    }
  });
  // Rows may be out already when this walk fails; the JSON array is then left without its end.
  if (!failure.empty()) return context.fail(failure);
  if (format == listing_format::json) array.finish();
  return damaged == 0 ? exit_ok : exit_failed;
}

}  // namespace
}  // namespace qalo::invoice_tool
