/*
 * Records one payment against an invoice. run_paid checks the arguments first, then reads the
 * payments and the invoice's account, refuses whatever cannot be paid, and only then appends a
 * payment event. The one payments summary serves for the account, the next event ID and the
 * append, so all three rest on the same state of the file. The exclusive lock asked for in
 * paid_command keeps that state from changing in between.
 */
#include <cstdint>
#include <optional>
#include <string>

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/payment_options.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/home/accounts.h"
#include "qalo-invoice/home/home_ledger.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {
namespace {

// As long as the other free texts the tool keeps.
constexpr std::size_t max_ref_characters = 200;

struct paid_args : payment_args {
  // In pence, so 120.50 is 12050. Unset means all that is owed, which is not known until the
  // account is read.
  std::optional<std::int64_t> amount;
  std::string ref;
};

int run_paid(command_context& context);

}  // namespace

const command_def& paid_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "paid";
    c.summary = "record a payment received against an invoice";
    c.usage = "NUMBER [--home HOME] [--date D] [--amount X] [--ref TEXT]";
    c.description = "Records in HOME/invoice/payments that invoice NUMBER was paid: all that\n"
        "is owed of it, or X pounds of it, on day D. What is owed is the\n"
        "invoice's total less what its credit notes credit and its payments not\n"
        "reversed. Refused, with nothing written, for an invoice the ledger does\n"
        "not hold (a last line a stopped run cut off holds none) or holds as\n"
        "void, one whose lines, or a credit note's of it, disagree with their\n"
        "amounts, a credit note, a date before its issue date\n"
        "or after today, an amount of 0 or below, more than is owed, or an\n"
        "invoice credited or paid in full already. Prints\n"
        "\"payment ID: invoice NUMBER paid X on D; Y owed\" (\"nothing owed\" when\n"
        "it is paid in full); ID is what 'qalo-invoice unpaid' names it by.\n";
    // The length of --ref is checked while the options are read, so run_paid stores it without
    // another look.
    c.options = {
        home_option_entry(),
        payment_date_option("the payment"),
        option_of("amount", "X", "the amount received, e.g. 120.50 (default: all that\nis owed)",
                  to_field(&paid_args::amount, std::function(read_amount))),
        option_of("ref", "TEXT", "the payment's reference, e.g. the bank's: one line\nof up to 200 characters",
                  plain_text_field(&paid_args::ref, max_ref_characters)),
    };
    c.run = run_paid;
    c.needs.home = true;
    // The balance and the next ID are read and then acted on. Without the lock, two runs could
    // take the same ID or together pay more than is owed.
    c.needs.lock = lock_need::exclusive;
    c.make_args = args_of<paid_args>();
    c.arguments = invoice_number_arguments();
    return c;
  }();
  return command;
}

namespace {

// Problems with the arguments are gathered and handed over together; from there on, the first
// refusal ends the run.
int run_paid(command_context& context) {
  const paid_args& args = context.args<paid_args>();
  std::vector<std::string> problems = context.usage_problems();
  const std::uint64_t number = invoice_argument(args, problems);
  const std::string invoice = invoice_prefix(number);
  const std::string date = payment_date(args, number, problems);
  // Only the lower limit can be told without the ledger; the upper one is checked below, against
  // what is owed.
  if (args.amount && *args.amount <= 0) problems.push_back(invoice + pence_text(*args.amount) + " is not above 0.00");
  if (auto status = context.ready(problems)) return *status;

  home_store& store = context.store();
  // No callbacks are needed, as only the summary is used.
  result<payments_summary> payments = store.read_payments({}, {});
  if (!payments.ok()) return context.fail(payments.error());
  result<invoice_account> read = read_account(store, number, payments.value());
  if (!read.ok()) return context.fail(read.error());
  const invoice_account& account = read.value();
  // Tested first: the account's other fields mean something only if the ledger holds the invoice.
  if (!account.in_ledger) return context.fail(invoice + not_in_ledger(account.cut_off));
  if (account.is_void) return context.fail(invoice + "void, so nothing is owed");
  // What a credit note gives back is paid against the invoice it credits.
  if (account.is_credit_note()) {
    return context.fail(invoice + "a credit note of invoice " + std::to_string(account.credit_of) +
                        ", so nothing is owed of it");
  }
  // Has to come before owed() is used, since the figures of such an account cannot be relied on.
  if (!account.untold.empty()) return context.fail(invoice + account.untold);
  // Only a date written YYYY-MM-DD can be held against the issue date;
  // older invoices may carry free text.
  if (check_iso_date("", account.issue_date).empty() && date < account.issue_date) {
    return context.fail(invoice + date + " is before its issue date " + account.issue_date);
  }
  // An invoice credited in full owes again once a payment that was
  // refunded is reversed.
  const std::int64_t owed = account.owed();
  // Either way nothing is owed; this case goes first so that a credited invoice is not reported as
  // paid.
  if (owed <= 0 && account.is_credited()) return context.fail(invoice + "credited in full, so nothing is owed");
  if (owed <= 0) return context.fail(invoice + "paid in full already");
  const std::int64_t amount = args.amount.value_or(owed);
  // With 12050 pence owed, 120.51 is refused and 120.50 pays the invoice in full.
  if (amount > owed) {
    return context.fail(invoice + pence_text(amount) + " is more than the " + pence_text(owed) + " owed");
  }

  result<std::uint64_t> id = store.next_event_id(payments.value());
  if (!id.ok()) return context.fail(id.error());
  // The event's kind is left at its default, which therefore has to stand for a payment; the
  // refund command sets its own.
  payment_event event;
  event.id = id.value();
  event.invoice = number;
  event.date = date;
  event.pence = amount;
  event.ref = args.ref;
  // The confirmation is printed only after the append succeeded, so a printed ID is one that was
  // recorded.
  if (std::string failure = store.append_payment(payments.value(), event); !failure.empty()) {
    return context.fail(failure);
  }
  // Cannot fall below zero, as the amount was held to what is owed: 12050 less 5000 leaves 7050.
  const std::int64_t left = owed - amount;
  context.out << "payment " << event.id << ": invoice " << number << " paid " << pence_text(amount) << " on " << date
              << "; " << (left == 0 ? "nothing" : pence_text(left)) << " owed\n";
  return exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
