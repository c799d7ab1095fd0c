/*
 * Builds the entry of the unpaid command and runs it: a payment is undone by appending a reversal
 * event that names it. run_unpaid gathers the usage problems, has ready() take the lock, then
 * scans the payments once for both the payment and the summary that the later steps share. Each
 * check returns before the append, so a refused reversal leaves the file as it was. The balance
 * printed at the end comes from an account read before the append, corrected by the payment's
 * amount.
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

// --payment ID, which the command requires.
constexpr std::string_view payment_option = "payment";

// An empty field can mean that --payment was absent or that its value was refused; run_unpaid
// tells the two apart by option_order.
struct unpaid_args : payment_args {
  std::optional<std::uint64_t> payment;
};

std::string read_payment_id(const std::string& text, std::optional<std::uint64_t>& id) {
  return read_event_id(text, "payment", id);
}

// Declared ahead because unpaid_command() stores its address; the unnamed namespace further down
// is the same one, so the definition there matches.
int run_unpaid(command_context& context);

}  // namespace

// The lambda builds the entry on the first call and the static keeps it until the program ends, so
// all_commands() can hold its address.
const command_def& unpaid_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "unpaid";
    c.summary = "reverse a payment recorded against an invoice";
    c.usage = "NUMBER --payment ID [--home HOME] [--date D]";
    c.description = "Records in HOME/invoice/payments that payment ID of invoice NUMBER is\n"
        "reversed on day D (a payment bounced, or entered by mistake): what it\n"
        "paid is owed again. The payment stays in the file beside its reversal.\n"
        "Refused, with nothing written, for a payment the file does not hold, one\n"
        "of another invoice, one reversed already, or a date before the\n"
        "payment's or the invoice's. Prints \"reversal ID: payment P of invoice\n"
        "NUMBER (X) reversed on D; Y owed\" (\"Y due back\" when more was\n"
        "received than its credit notes leave owed).\n";
    c.options = {
        home_option_entry(),
        option_of(payment_option, "ID", "the payment to reverse, as 'qalo-invoice paid' named it",
                  to_field(&unpaid_args::payment, std::function(read_payment_id))),
        payment_date_option("the reversal"),
    };
    c.run = run_unpaid;
    c.needs.home = true;
    // Exclusive because the checks, the next event id and the append all rest on one reading of
    // the payments: a writer in between could reverse the same payment or take the same id.
    c.needs.lock = lock_need::exclusive;
    // Must be the type that run_unpaid asks of context.args(), which casts without checking.
    c.make_args = args_of<unpaid_args>();
    c.arguments = invoice_number_arguments();
    return c;
  }();
  return command;
}

namespace {

int run_unpaid(command_context& context) {
  const unpaid_args& args = context.args<unpaid_args>();
  std::vector<std::string> problems = context.usage_problems();
  const std::uint64_t number = invoice_argument(args, problems);
  const std::string invoice = invoice_prefix(number);
  const std::string date = payment_date(args, number, problems);
  // A refused --payment is told by its own problem.
  const std::vector<std::string>& order = args.option_order;
  const bool given = std::find(order.begin(), order.end(), payment_option) != order.end();
  // A refused value leaves the payment empty but its name in option_order, so only the refusal is
  // told; without the option both tests hold and this line is added.
  if (!args.payment && !given) problems.emplace_back("missing --payment ID");
  if (auto status = context.ready(problems)) return *status;

  // Holds a value by now: an absent option added a problem, a refused one left its refusal in the
  // context, and ready() returns a status for either.
  const std::uint64_t id = *args.payment;
  home_store& store = context.store();
  std::optional<payment_event> found;
  // The second callback, which gets the refunds, is left empty, so the id of a refund ends below
  // as "no payment ID".
  result<payments_summary> payments =
      store.read_payments([&](std::size_t, const payment_event& payment, bool) {
        if (payment.id == id) found = payment;
      }, {});
  if (!payments.ok()) return context.fail(payments.error());
  const payments_summary& summary = payments.value();
  const std::string payment = "payment " + std::to_string(id);
  if (!found) return context.fail(invoice + "no " + payment);
  if (found->invoice != number) return context.fail(invoice + payment + " is of invoice " + std::to_string(found->invoice));
  if (auto by = summary.reversed.find(id); by != summary.reversed.end()) {
    return context.fail(invoice + payment + " is reversed already (by reversal " + std::to_string(by->second) + ")");
  }
  // Worked out from the summary as it stood before the reversal, so the payment still counts as
  // received here.
  result<invoice_account> account = read_account(store, number, summary);
  if (!account.ok()) return context.fail(account.error());
  // Undone before it was received, or before the invoice, it would take
  // from the bank what was not yet there.
  if (std::string early = too_early(date, account.value().issue_date, *found); !early.empty()) {
    return context.refuse(invoice + early);
  }
  result<std::uint64_t> next = store.next_event_id(summary);
  if (!next.ok()) return context.fail(next.error());

  payment_event event;
  event.what = payment_event::kind::reversal;
  event.id = next.value();
  event.of = id;
  event.invoice = number;
  event.date = date;
  // An empty string means the event was appended; nothing goes to `out` before that.
  if (std::string failure = store.append_payment(summary, event); !failure.empty()) return context.fail(failure);
  context.out << "reversal " << event.id << ": " << payment << " of invoice " << number << " ("
              << pence_text(found->pence) << ") reversed on " << date;
  // An invoice the ledger does not hold as issued, or a credit note, has
  // nothing owed to tell.
  const invoice_account& now = account.value();
  // Adds back the payment that owed() still counts: with owed() at 0 and a payment of 2500 pence,
  // 2500 is owed; at -3000 it comes to -500, still due back.
  if (now.in_ledger && !now.is_void && !now.is_credit_note()) context.out << "; " << balance_text(now.owed() + found->pence);
  context.out << '\n';
  return exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
