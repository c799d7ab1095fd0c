/*
 * Records money paid back to a client against a credit note. run_refund reads the credit note's
 * account first, as that names the invoice, then the payments, then the invoice's account. Two
 * limits hold at once: what is due back on the invoice as a whole, and what this note has credited
 * but not yet paid back. Only an amount within both is appended as a refund event, under the
 * home's exclusive lock.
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
#include "qalo-invoice/home/home_ledger.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/input/plain_text.h"

namespace qalo::invoice_tool {
namespace {

struct refund_args : payment_args {
  // In pence; unset means the most that may be paid back, worked out in run_refund.
  std::optional<std::int64_t> amount;
  std::string ref;
};

// The most characters a reference may hold, as any other text of one line.
constexpr std::size_t max_ref_characters = 200;

int run_refund(command_context& context);

}  // namespace

const command_def& refund_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "refund";
    c.summary = "record money paid back to a client against a credit note";
    c.usage = "CREDIT-NUMBER [--home HOME] [--date D] [--amount X] [--ref TEXT]";
    c.description = "Records in HOME/invoice/payments that money was paid back to the client\n"
        "against credit note CREDIT-NUMBER: all that is due back, or X pounds of\n"
        "it, on day D. A credit note of an invoice paid already leaves money due\n"
        "back: what was received of the invoice, less its refunds, past what is\n"
        "owed of the total its credit notes leave; a credit note pays back no\n"
        "more than it credits. Refused, with nothing written, for a number the\n"
        "ledger does not hold as a credit note, a date before the credit note's\n"
        "or the invoice's last payment, or after today, an amount of 0 or below,\n"
        "more than is due back, or nothing due back. Prints \"refund ID: credit\n"
        "note N of invoice I refunded X on D; Y due back\" (\"nothing due back\"\n"
        "when all is paid back); ID is what 'qalo-invoice unrefund' names it by.\n";
    // Here --ref is stored as given; run_refund checks its length and form along with the other
    // arguments.
    c.options = {
        home_option_entry(),
        payment_date_option("the refund"),
        option_of("amount", "X", "the amount paid back, e.g. 12.50 (default: all that\nis due back)",
                  to_field(&refund_args::amount, std::function(read_amount))),
        option_of("ref", "TEXT", "the refund's reference, e.g. the bank's", to_field(&refund_args::ref)),
    };
    c.run = run_refund;
    c.needs.home = true;
    // Covers the reading of the balances, the choice of the ID and the append, so that two runs
    // cannot both pay back the same money.
    c.needs.lock = lock_need::exclusive;
    c.make_args = args_of<refund_args>();
    c.arguments = credit_note_number_arguments();
    return c;
  }();
  return command;
}

namespace {

int run_refund(command_context& context) {
  const refund_args& args = context.args<refund_args>();
  std::vector<std::string> problems = context.usage_problems();
  const std::uint64_t number = credit_note_argument(args, problems);
  const std::string note = credit_note_prefix(number);
  const std::string date = payment_date(args, note, problems);
  if (args.amount && *args.amount <= 0) problems.push_back(note + pence_text(*args.amount) + " is not above 0.00");
  // Checked before ready(), so that a bad reference is told together with the other problems.
  if (std::string why = plain_text_problem(args.ref, max_ref_characters); !why.empty()) {
    problems.push_back("--ref: " + why);
  }
  if (auto status = context.ready(problems)) return *status;

  home_store& store = context.store();
  // The credit note first: it names the invoice whose payments it pays back.
  result<invoice_account> credit = read_account(store, number, payments_summary{});
  if (!credit.ok()) return context.fail(credit.error());
  const invoice_account& credited = credit.value();
  if (!credited.in_ledger) return context.fail(note + not_in_ledger(credited.cut_off));
  if (credited.is_void) return context.fail(note + "void, so nothing is refunded of it");
  // The message names the number as an invoice, since that is what it turned out to be.
  if (!credited.is_credit_note()) {
    return context.fail(invoice_prefix(number) + "not a credit note; refunds are paid back against credit notes");
  }
  // Figures that cannot be told pay nothing back.
  if (!credited.untold.empty()) return context.fail(note + credited.untold);
  const std::uint64_t invoice = credited.credit_of;

  // The last payment of the invoice that stands: a refund before it would
  // pay back what was not yet received.
  std::optional<payment_event> last_paid;
  // Keeps the latest date among the payments not reversed; with equal dates the one read later
  // wins. Reversed ones are passed over, as that money no longer counts as received.
  result<payments_summary> payments = store.read_payments([&](std::size_t, const payment_event& payment, bool reversed) {
    if (payment.invoice == invoice && !reversed && (!last_paid || payment.date >= last_paid->date)) last_paid = payment;
  }, {});
  if (!payments.ok()) return context.fail(payments.error());
  const payments_summary& summary = payments.value();
  // When no payment stands, an event with nothing filled in is passed instead.
  if (std::string early = too_early(date, credited.issue_date, last_paid.value_or(payment_event{})); !early.empty()) {
    return context.refuse(note + early);
  }

  // Read with the full summary this time, because what is due back depends on the payments and
  // refunds so far.
  result<invoice_account> read = read_account(store, invoice, summary);
  if (!read.ok()) return context.fail(read.error());
  if (!read.value().untold.empty()) return context.fail(invoice_prefix(invoice) + read.value().untold);
  const std::int64_t due = read.value().refund_due();
  // A credit note's total is negative, hence the sign: a total of -3000 pence with 1000 refunded
  // already leaves 2000.
  const std::int64_t left = -credited.total_pence - summary.refunded_against(number);
  // Comes before the test of due, so that a note used up is reported as such even when the invoice
  // still has money due back through another note.
  if (left <= 0) return context.fail(note + "refunded in full already");
  if (due <= 0) {
    return context.fail(note + "nothing is due back: invoice " + std::to_string(invoice) +
                        " was not paid past what is owed of it");
  }
  // The smaller limit rules: with 1500 pence due on the invoice and 2000 left on the note, at most
  // 1500 can be paid back.
  const std::int64_t most = std::min(due, left);
  const std::int64_t amount = args.amount.value_or(most);
  if (amount > most) return context.fail(note + pence_text(amount) + " is more than the " + pence_text(most) + " due back");

  result<std::uint64_t> id = store.next_event_id(summary);
  if (!id.ok()) return context.fail(id.error());
  // The event carries both numbers: the note the refund is counted against and the invoice whose
  // balance it changes.
  payment_event event;
  event.what = payment_event::kind::refund;
  event.id = id.value();
  event.credit = number;
  event.invoice = invoice;
  event.date = date;
  event.pence = amount;
  event.ref = args.ref;
  if (std::string failure = store.append_payment(summary, event); !failure.empty()) return context.fail(failure);
  // Counted on the invoice, not on this note: with 3000 pence due and 2000 left on the note,
  // refunding 2000 prints 10.00 still due back. It cannot be negative, as the amount never exceeds
  // due.
  const std::int64_t still = due - amount;
  context.out << "refund " << event.id << ": credit note " << number << " of invoice " << invoice << " refunded "
              << pence_text(amount) << " on " << date << "; " << (still == 0 ? "nothing" : pence_text(still))
              << " due back\n";
  return exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
