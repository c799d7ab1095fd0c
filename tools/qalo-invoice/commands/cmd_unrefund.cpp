/*
 * Builds the entry of the unrefund command and runs it: a refund is undone by appending a
 * refund-reversal event beside it. run_unrefund follows the order usage problems, lock, one scan
 * of the payments, checks, append, message. Two accounts are read on the way, the credit note's
 * for the date check and the invoice's for the balance. Both reads come before the append, so a
 * failure in either leaves nothing written.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/payment_options.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/home/accounts.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {
namespace {

// --refund ID, which the command requires.
constexpr std::string_view refund_option = "refund";

// As with other options, a value that was refused leaves the field empty; option_order still shows
// that --refund was given.
struct unrefund_args : payment_args {
  std::optional<std::uint64_t> refund;
};

std::string read_refund_id(const std::string& text, std::optional<std::uint64_t>& id) {
  return read_event_id(text, "refund", id);
}

int run_unrefund(command_context& context);

}  // namespace

// Built once, on the first call, and never destroyed before the program ends, so the address taken
// in all_commands() stays good.
const command_def& unrefund_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "unrefund";
    c.summary = "reverse a refund recorded against a credit note";
    c.usage = "CREDIT-NUMBER --refund ID [--home HOME] [--date D]";
    c.description = "Records in HOME/invoice/payments that refund ID of credit note\n"
        "CREDIT-NUMBER is reversed on day D (the money did not go, or it was\n"
        "entered by mistake): what it paid back is due back again. The refund\n"
        "stays in the file beside its reversal. Refused, with nothing written,\n"
        "for a refund the file does not hold, one of another credit note, one\n"
        "reversed already, or a date before the refund's. Prints\n"
        "\"refund-reversal ID: refund R of credit note N (X) reversed on D; Y due\n"
        "back\".\n";
    c.options = {
        home_option_entry(),
        option_of(refund_option, "ID", "the refund to reverse, as 'qalo-invoice refund' named it",
                  to_field(&unrefund_args::refund, std::function(read_refund_id))),
        payment_date_option("the reversal"),
    };
    c.run = run_unrefund;
    c.needs.home = true;
    // Held from ready() until the context goes, so that no other writer can reverse the refund or
    // use up the next event id between the scan and the append.
    c.needs.lock = lock_need::exclusive;
    c.make_args = args_of<unrefund_args>();
    c.arguments = credit_note_number_arguments();
    return c;
  }();
  return command;
}

namespace {

// Returns exit_ok only after the event is appended; a date too early gives exit_usage through
// refuse(), and a refund that is unknown, another note's or reversed already gives exit_failed
// through fail().
int run_unrefund(command_context& context) {
  const unrefund_args& args = context.args<unrefund_args>();
  std::vector<std::string> problems = context.usage_problems();
  const std::uint64_t number = credit_note_argument(args, problems);
  const std::string note = credit_note_prefix(number);
  const std::string date = payment_date(args, note, problems);
  // A refused --refund is told by its own problem.
  const std::vector<std::string>& order = args.option_order;
  const bool given = std::find(order.begin(), order.end(), refund_option) != order.end();
  if (!args.refund && !given) problems.emplace_back("missing --refund ID");
  if (auto status = context.ready(problems)) return *status;

  // ready() has returned already if the option was missing or refused, so there is a value to
  // take.
  const std::uint64_t id = *args.refund;
  home_store& store = context.store();
  std::optional<payment_event> found;
  // Here the first callback, for payments, is the empty one: the id of a payment is not matched
  // and ends as "no refund ID".
  result<payments_summary> payments = store.read_payments({}, [&](std::size_t, const payment_event& refund, bool) {
    if (refund.id == id) found = refund;
  });
  if (!payments.ok()) return context.fail(payments.error());
  const payments_summary& summary = payments.value();
  const std::string refund = "refund " + std::to_string(id);
  if (!found) return context.fail(note + "no " + refund);
  if (found->credit != number) return context.fail(note + refund + " is of credit note " + std::to_string(found->credit));
  // Refund reversals have their own map in the summary, from the refund's id to the id of its
  // reversal; `reversed` holds those of payments.
  if (auto by = summary.refunds_reversed.find(id); by != summary.refunds_reversed.end()) {
    return context.fail(note + refund + " is reversed already (by refund-reversal " + std::to_string(by->second) + ")");
  }
  // The credit note's own account, read for its issue date alone; the balance told at the end is
  // not taken from it.
  result<invoice_account> credited = read_account(store, number, summary);
  if (!credited.ok()) return context.fail(credited.error());
  // Undone before it was paid, it would give back to the bank what had not
  // left it.
  if (std::string early = too_early(date, credited.value().issue_date, *found); !early.empty()) {
    return context.refuse(note + early);
  }
  // What is owed is reckoned on the invoice the refund names, not on the credit note. It is read
  // before the append, so the refund still counts as paid out in it.
  result<invoice_account> account = read_account(store, found->invoice, summary);
  if (!account.ok()) return context.fail(account.error());
  result<std::uint64_t> next = store.next_event_id(summary);
  if (!next.ok()) return context.fail(next.error());

  payment_event event;
  event.what = payment_event::kind::refund_reversal;
  event.id = next.value();
  event.of = id;
  event.credit = number;
  // Taken from the refund itself, since the command line gives only the credit note's number.
  event.invoice = found->invoice;
  event.date = date;
  if (std::string failure = store.append_payment(summary, event); !failure.empty()) return context.fail(failure);
  context.out << "refund-reversal " << event.id << ": " << refund << " of credit note " << number << " ("
              << pence_text(found->pence) << ") reversed on " << date;
  // An invoice the ledger does not hold as issued has nothing owed to tell.
  const invoice_account& now = account.value();
  // The sign is the opposite of unpaid's: undoing a refund lowers what is owed. With owed() at 0
  // after a refund of 2500 pence, the result is -2500, due back again.
  if (now.in_ledger && !now.is_void && !now.is_credit_note()) context.out << "; " << balance_text(now.owed() - found->pence);
  context.out << '\n';
  return exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
