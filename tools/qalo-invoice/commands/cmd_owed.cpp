/*
 * Sums what each client owes today into ageing buckets and prints one row a client, with totals in
 * the table and JSON. run_owed walks the accounts once the damaged lines are reported, and adds
 * each balance to an aged_sums held in a map by client. Output starts only after the walk has
 * succeeded. The columns, rows and JSON keys all take their buckets from ageing_names, so they
 * stay in step.
 */
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/table.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/ledger_problems.h"
#include "qalo-invoice/commands/listing_format.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/home/accounts.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/input/environment.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {
namespace {

struct owed_args : command_args {
  listing_format format = listing_format::table;
};

// What one client owes, in pence, by ageing bucket.
struct aged_sums {
  // Indexed by the value of an ageing, so the names in ageing_names must stand in the order of
  // that enum. The braces start every bucket at zero.
  std::array<std::int64_t, ageing_names.size()> by_age{};

  // May be zero or negative for a client with a row: 5000 pence in one bucket and -5000 in not_due
  // make 0.
  std::int64_t total() const {
    std::int64_t sum = 0;
    for (std::int64_t pence : by_age) sum += pence;
    return sum;
  }
  void add(const aged_sums& other) {
    for (std::size_t i = 0; i < by_age.size(); ++i) by_age[i] += other.by_age[i];
  }
};

// The cells of owed_row must follow this order: client, one amount for each ageing name, total.
const std::vector<column>& owed_columns() {
  static const std::vector<column> columns = [] {
    std::vector<column> all = {{"client", false}};
    for (std::string_view name : ageing_names) all.push_back({std::string(name), true});
    all.push_back({"total", true});
    return all;
  }();
  return columns;
}

// The client escaped for a table or TSV; CSV quotes what it must instead.
row owed_row(const std::string& client, const aged_sums& sums, bool escaped = true) {
  row cells = {escaped ? escape_cell(client) : client};
  for (std::int64_t pence : sums.by_age) cells.push_back(pence_text(pence));
  cells.push_back(pence_text(sums.total()));
  return cells;
}

// Keyed in the table's column order, then the currency.
nlohmann::ordered_json owed_object(const nlohmann::json& client, const aged_sums& sums) {
  // An ordered object keeps its keys as they were put in; a plain json object would sort them by
  // name.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  // Taken as JSON rather than as a string, so that the totals can pass nullptr and come out with a
  // null client.
  object["client"] = client;
  for (std::size_t i = 0; i < ageing_names.size(); ++i) object[std::string(ageing_names[i])] = pence_text(sums.by_age[i]);
  object["total"] = pence_text(sums.total());
  object["currency"] = "GBP";
  return object;
}

int run_owed(command_context& context);

}  // namespace

// Built on the first call and kept for the program's life; later calls return the same object.
const command_def& owed_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "owed";
    c.summary = "tell what each client owes, by how long it is past due";
    c.usage = "[--home HOME] [--format FORMAT]";
    c.description = "Tells what each client owes today, from HOME/invoice/ledger and\n"
        "HOME/invoice/payments: of each invoice open, part-paid or overdue (see\n"
        "'qalo-invoice list'), what is owed, by the days today is past its due\n"
        "date: not_due (not past it), 1-30, 31-60, 61-90 and over_90, and the\n"
        "total; of each invoice with a refund due, what is due back, negative,\n"
        "in not_due. An invoice whose due date is not a date YYYY-MM-DD is never\n"
        "past due. A client is the client key an invoice was issued for, else\n"
        "its client_ref. One row a client that owes something or is owed a\n"
        "refund, in the order of their names; the table ends with the row\n"
        "\"total\", and says \"nothing is owed\" when nothing is either way. The\n"
        "JSON is one array of objects, one a client, each with its amounts as\n"
        "decimal texts and \"currency\": \"GBP\"; the last object, with \"client\":\n"
        "null, holds the totals. Damaged ledger and payments lines are reported\n"
        "as list reports them, and the exit status is then 1.\n";
    c.options = {
        home_option_entry(),
        listing_format_option(&owed_args::format, ""),
    };
    c.run = run_owed;
    c.needs.home = true;
    c.make_args = args_of<owed_args>();
    return c;
  }();
  return command;
}

namespace {

// Nothing is written to the output before the accounts are all read, so a failure there leaves it
// empty.
int run_owed(command_context& context) {
  const owed_args& args = context.args<owed_args>();
  std::ostream& out = context.out;
  std::vector<std::string> problems = context.usage_problems();
  if (auto status = context.ready(problems)) return *status;
  const std::string today = today_from_environment();

  // The ledger is read twice, a line at a time: first for the problems and
  // what its credit notes credit, then for what is owed; only the sums of
  // each client are kept.
  const home_store& store = context.store();
  result<accounts_book> book = read_accounts_book(store, context.paths());
  if (!book.ok()) return context.fail(book.error());
  const std::size_t damaged =
      report_ledger_problems(context.err, store.name_of(store_part::ledger), book.value().ledger) +
      report_payments_problems(context.err, store.name_of(store_part::payments), book.value().payments);
  // The map's order, by the bytes of the name, is the order of the rows. A client's sums start at
  // zero when it is first met.
  std::map<std::string, aged_sums> owed_by;
  std::string failure = each_account(store, book.value(), [&](const issued_invoice& entry, const invoice_account& account) {
    const account_state state = account.state(today);
    // Left before the map is touched, since looking a client up would give it a row of zeros.
    if (!has_balance(state)) return;
    const std::string& client = entry.client;
    // Invoices without a client key are grouped by the exact text of client_ref, so two spellings
    // make two rows.
    aged_sums& sums = owed_by[client.empty() ? entry.record.client_ref : client];
    // What is due back is owed to the client now, whatever the invoice's
    // due date: it is not aged.
    const ageing age = state == account_state::refund_due ? ageing::not_due : account.age(today);
    // A refund due counts as a negative amount: with 12000 pence not yet due and 3000 to give
    // back, not_due comes to 9000.
    sums.by_age[static_cast<std::size_t>(age)] += account.owed();
  });
  if (!failure.empty()) return context.fail(failure);

  // Added up from the clients' sums, so the totals always agree with the rows shown.
  aged_sums all;
  for (const auto& [client, sums] : owed_by) all.add(sums);
  if (args.format == listing_format::json) {
    json_array_out array(out);
    for (const auto& [client, sums] : owed_by) array.write(owed_object(client, sums));
    // The totals object is left out when no client has a row, which leaves an empty array.
    if (!owed_by.empty()) array.write(owed_object(nullptr, all));
    array.finish();
  } else {
    std::vector<row> rows;
    for (const auto& [client, sums] : owed_by) {
      // Only CSV gets the client's name unescaped.
      rows.push_back(owed_row(client, sums, args.format != listing_format::csv));
    }
    // TSV and CSV hold client rows alone; a reader of them has to add up the totals.
    if (args.format == listing_format::tsv) {
      write_tsv(out, owed_columns(), rows);
    } else if (args.format == listing_format::csv) {
      write_csv(out, owed_columns(), rows);
    } else if (rows.empty()) {
      out << "nothing is owed\n";
    } else {
      // Added last and for the table only, after the test for no rows, so that a table of nothing
      // but a total is not printed.
      rows.push_back(owed_row("total", all));
      write_table(out, owed_columns(), rows);
    }
  }
  // The sums are printed in full even when lines were damaged; only the status tells a script so.
  return damaged == 0 ? exit_ok : exit_failed;
}

}  // namespace
}  // namespace qalo::invoice_tool
