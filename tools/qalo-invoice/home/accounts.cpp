/*
 * Works out what is owed of ledger entries from three sources: the entry's own amounts, the sums
 * of the credit notes that name it, and the payments file. account_of() joins these in one account
 * of plain pence, from which state, age and refund are worked out on demand. One number is told by
 * read_account() in a single pass. A whole ledger takes two: read_accounts_book() gathers the
 * credits first, then each_account() hands out accounts, since a credit note may stand on a later
 * line than its invoice.
 */
#include "qalo-invoice/home/accounts.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/home/entry_lines.h"
#include "qalo-invoice/home/home_ledger.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/input/invoice_number.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

std::string_view state_name(account_state state) {
  switch (state) {
    case account_state::open: return "open";
    case account_state::part_paid: return "part-paid";
    case account_state::overdue: return "overdue";
    case account_state::paid: return "paid";
    case account_state::credited: return "credited";
    case account_state::void_entry: return "void";
    case account_state::credit_note: return "credit note";
    case account_state::refund_due: return "refund due";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

bool is_unpaid(account_state state) {
  return state == account_state::open || state == account_state::part_paid || state == account_state::overdue;
}

bool has_balance(account_state state) { return is_unpaid(state) || state == account_state::refund_due; }

// The bounds are tested in rising order, so each test needs only its upper end: 30 stops at the
// second, 31 falls through to the third.
ageing ageing_of(std::int64_t days) {
  if (days <= 0) return ageing::not_due;
  if (days <= 30) return ageing::days_1_30;
  if (days <= 60) return ageing::days_31_60;
  if (days <= 90) return ageing::days_61_90;
  return ageing::over_90;
}

std::optional<std::int64_t> invoice_account::days_past_due(const std::string& today) const {
  return days_between(due_date, today);
}

// In pence, with a total of 12000, 6000 credited, 12000 paid and 2000 refunded: kept is 10000,
// left is 6000, so 4000 is due back.
std::int64_t invoice_account::refund_due() const {
  const std::int64_t kept = paid_pence - refunded_pence;
  // Held at 0 because a total of -500 with nothing received would otherwise show 500 due back.
  const std::int64_t left = std::max<std::int64_t>(0, total_pence - credited_pence);
  return std::max<std::int64_t>(0, kept - left);
}

// Void entries and credit notes must leave first: neither owes anything by its figures, so both
// would fall through to paid.
account_state invoice_account::state(const std::string& today) const {
  if (is_void) return account_state::void_entry;
  if (is_credit_note()) return account_state::credit_note;
  if (refund_due() > 0) return account_state::refund_due;
  // Before is_credited(): an invoice credited in full owes again when a
  // payment that was refunded is then reversed.
  if (owed() > 0) {
    // Being past due outranks a part payment, so 50.00 paid of 120.00 still reads overdue. A due
    // date that is no date counts as 0 days.
    if (days_past_due(today).value_or(0) > 0) return account_state::overdue;
    return paid_pence > 0 ? account_state::part_paid : account_state::open;
  }
  return is_credited() ? account_state::credited : account_state::paid;
}

// Looks at the due date alone, not at what is owed: an invoice paid in full can still fall in
// over_90.
ageing invoice_account::age(const std::string& today) const { return ageing_of(days_past_due(today).value_or(0)); }

std::optional<std::uint64_t> credited_invoice(const issued_invoice& entry) {
  if (!entry.is_credit_note()) return std::nullopt;
  return entry.credit.number;
}

// Subtracting the note's negative total adds to the sum: -6000 raises it by 6000. Several notes of
// one invoice add up from 0, so each entry must be noted once.
void ledger_credits::note(const issued_invoice& entry) {
  // A credit note's amounts are the negatives of what it credits.
  if (std::optional<std::uint64_t> invoice = credited_invoice(entry)) credited_[*invoice] -= invoice_total_pence(entry);
}

std::int64_t ledger_credits::credited(std::uint64_t invoice) const {
  auto found = credited_.find(invoice);
  return found == credited_.end() ? 0 : found->second;
}

invoice_account account_of(const issued_invoice& entry, std::int64_t credited_pence, std::int64_t paid_pence) {
  invoice_account account;
  account.in_ledger = true;
  account.is_void = entry.is_void();
  // A void account keeps empty dates and zero amounts.
  if (account.is_void) return account;
  account.credit_of = credited_invoice(entry).value_or(0);
  account.issue_date = entry.record.issue_date;
  account.due_date = entry.record.due_date;
  account.total_pence = invoice_total_pence(entry);
  if (!account.is_credit_note()) {
    account.credited_pence = credited_pence;
    account.paid_pence = paid_pence;
  }
  return account;
}

invoice_account account_of(const issued_invoice& entry, const ledger_credits& credits,
                           const payments_summary& payments) {
  invoice_account account = account_of(entry, credits.credited(entry.record.id), payments.paid_for(entry.record.id));
  // Tests what the call above has just set.
  if (!account.is_void && !account.is_credit_note()) {
    account.refunded_pence = payments.refunded_for(entry.record.id);
  }
  return account;
}

// The account is put together after the whole pass, when the credits are complete. An entry can be
// both a credit note of `number` and, by its own number, the entry sought, so both tests run on
// each line.
result<invoice_account> read_account(const home_store& store, std::uint64_t number, const payments_summary& payments) {
  // Only the credit notes of `number` are counted, wherever they stand.
  ledger_credits credits;
  std::optional<issued_invoice> issued;
  bool named = false;
  std::string untold_note;  // of the first credit note whose lines disagree
  result<ledger_summary> read = store.read_entries([&](std::size_t, const issued_invoice& entry) {
    if (credited_invoice(entry) == number) {
      if (std::string why = lines_disagreement(entry); why.empty()) {
        credits.note(entry);
      } else if (untold_note.empty()) {
        untold_note = "what its credit note " + std::to_string(entry.record.id) + " credits cannot be told: " + why;
      }
    }
    if (entry.record.id != number) return;
    named = true;
    // The first issued entry wins; a void one only marks the number as held.
    if (!issued && !entry.is_void()) issued = entry;
  });
  if (!read.ok()) return failed{read.error()};
  invoice_account account;
  if (issued) {
    account = account_of(*issued, credits, payments);
    // The invoice's own disagreement is told before that of a credit note.
    if (std::string why = lines_disagreement(*issued); !why.empty()) {
      account.untold = why + ", so what is owed of it cannot be told";
    } else {
      account.untold = untold_note;
    }
  } else {
    account.is_void = named;
  }
  account.in_ledger = named;
  if (!named) account.cut_off = cut_off_naming(store, read.value(), number);
  return account;
}

result<accounts_book> read_accounts_book(const home_store& store, const home_paths& paths) {
  // A mistyped home is named as the lock names it, not by its ledger.
  if (result<bool> missing = missing_beside_directory(paths.payments); !missing.ok()) return failed{missing.error()};
  accounts_book book;
  result<payments_summary> payments = store.read_payments({}, {});
  if (!payments.ok()) return failed{payments.error()};
  book.payments = std::move(payments).value();
  // Held aside during the read, because the summary they join is only returned at its end.
  std::vector<std::pair<std::size_t, std::string>> disagreements;  // (line, as check tells it)
  result<ledger_summary> ledger = store.read_entries([&](std::size_t line, const issued_invoice& entry) {
    if (std::string why = lines_disagreement(entry); !why.empty()) {
      disagreements.emplace_back(line, "invoice " + std::to_string(entry.record.id) + ": " + why);
      book.disagreeing.insert(line);
      // Returning here keeps a disagreeing credit note out of the sums.
      return;
    }
    book.credits.note(entry);
  });
  if (!ledger.ok()) return failed{ledger.error()};
  book.ledger = std::move(ledger).value();
  // Among the damaged lines, in the order of their lines.
  std::vector<std::pair<std::size_t, std::string>>& damaged = book.ledger.damaged;
  // An index, since the insert may reallocate and void iterators. The merge needs both runs sorted
  // by line: 3 and 9 with a disagreement at 5 become 3, 5, 9.
  const auto middle = static_cast<std::ptrdiff_t>(damaged.size());
  damaged.insert(damaged.end(), std::make_move_iterator(disagreements.begin()),
                 std::make_move_iterator(disagreements.end()));
  std::inplace_merge(damaged.begin(), damaged.begin() + middle, damaged.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  return book;
}

std::string each_account(const home_store& store, const accounts_book& book,
                         const std::function<void(const issued_invoice& entry, const invoice_account& account)>& on_account) {
  // Lines appended since `book` was read are not in its sums.
  result<ledger_summary> read = store.read_entries([&](std::size_t line, const issued_invoice& entry) {
    // A credit note appended later would be missing from the invoice it credits, so newer lines
    // are passed over whole.
    if (line <= book.ledger.lines && !book.disagreeing.contains(line)) {
      on_account(entry, account_of(entry, book.credits, book.payments));
    }
  });
  return read.ok() ? "" : read.error();
}

}  // namespace qalo::invoice_tool
