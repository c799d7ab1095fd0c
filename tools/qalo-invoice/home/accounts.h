#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/home/number_set.h"
#include "qalo-invoice/home/payments.h"
#include "qalo-invoice/io/result.h"

// What is owed of the invoices of a home: each one's account, from its
// ledger entry, the credit notes that credit it and the payments file (see
// docs/payments.md). The ledger is read a line at a time; what is kept of
// it is the credit notes' sums, one per invoice credited.
namespace qalo::invoice_tool {

class home_store;

// The state of an entry's account on a day.
enum class account_state { open, part_paid, overdue, paid, credited, void_entry, credit_note, refund_due };

// The state as list shows it: "open", "part-paid", "overdue", "paid",
// "credited", "void", "credit note", "refund due".
std::string_view state_name(account_state state);

// Whether what is owed of an invoice in `state` is still to be paid: open,
// part-paid or overdue.
bool is_unpaid(account_state state);

// Whether an invoice in `state` has a balance, either way: it is unpaid,
// or a refund is due of it.
bool has_balance(account_state state);

// How long what is owed of an invoice is past its due date.
enum class ageing { not_due, days_1_30, days_31_60, days_61_90, over_90 };

// The buckets' names, in the order of `ageing`, as owed's columns show them.
inline constexpr std::array<std::string_view, 5> ageing_names = {"not_due", "1-30", "31-60", "61-90", "over_90"};

// The bucket of an amount `days` past due (today less the due date): 0 or
// fewer is not due, then 1 to 30, 31 to 60, 61 to 90, and over 90.
ageing ageing_of(std::int64_t days);

// The account of one ledger entry.
struct invoice_account {
  bool in_ledger = false;  // read_account(): an entry, issued or void, holds its number
  bool is_void = false;    // a void entry (and, for read_account(), no issued one holds the number)
  // read_account(): when no entry holds the number, cut_off_naming() of it.
  std::string cut_off;
  // read_account(): why what is owed of it cannot be told, as paid refuses
  // it: its entry's lines disagree with its amounts (lines_disagreement()),
  // or a credit note's of it do; "" when none do.
  std::string untold;
  std::uint64_t credit_of = 0;  // a credit note: the invoice it credits; 0 for an invoice
  std::string issue_date;
  std::string due_date;
  std::int64_t total_pence = 0;     // invoice_total_pence(); negative for a credit note
  std::int64_t credited_pence = 0;  // what its credit notes credit, positive
  std::int64_t paid_pence = 0;      // its payments that no reversal undid
  std::int64_t refunded_pence = 0;  // what was paid back against its credit notes, refunds reversed aside

  bool is_credit_note() const { return credit_of != 0; }
  // Whether its credit notes credit its whole total.
  bool is_credited() const { return credited_pence > 0 && credited_pence == total_pence; }
  // What is still owed: the total less what was credited and paid, plus
  // what was paid back; negative when more was received.
  std::int64_t owed() const { return total_pence - credited_pence - paid_pence + refunded_pence; }
  // What is due back to the client: what was received and not paid back,
  // past what is owed of the total its credit notes leave (a credit note of
  // an invoice paid already); 0 when none is, and for an invoice whose
  // total is 0 or less that nothing was received for.
  std::int64_t refund_due() const;
  // The days from its due date to `today`; none when either is not a date
  // YYYY-MM-DD (older invoices may carry free text as their due date, and
  // are then never overdue).
  std::optional<std::int64_t> days_past_due(const std::string& today) const;
  // Its state on `today`: void; a credit note; refund due (refund_due()
  // above 0); with something owed, overdue once past its due date, else
  // part-paid when something was paid and open when nothing was; credited
  // (is_credited()); otherwise paid (an invoice whose total is 0 or less
  // owes nothing, and is paid too).
  account_state state(const std::string& today) const;
  // The bucket of what is owed on `today`; not due when days_past_due()
  // is none.
  ageing age(const std::string& today) const;
};

// The invoice a credit note credits: its credits tag when that reads as a
// number; none for any other entry.
std::optional<std::uint64_t> credited_invoice(const issued_invoice& entry);

// What the credit notes of a ledger credit, gathered a line at a time.
class ledger_credits {
 public:
  // Counts `entry` when it is a credit note: what it credits, positive, to
  // the invoice it credits.
  void note(const issued_invoice& entry);
  // Pence credited to `invoice` (0 when none).
  std::int64_t credited(std::uint64_t invoice) const;

 private:
  std::map<std::uint64_t, std::int64_t> credited_;
};

// The account of `entry` with what was credited of it and paid.
invoice_account account_of(const issued_invoice& entry, std::int64_t credited_pence, std::int64_t paid_pence);

// The account of `entry` by `credits` and `payments` (its payments and
// refunds): a credit note is never credited, paid nor refunded.
invoice_account account_of(const issued_invoice& entry, const ledger_credits& credits,
                           const payments_summary& payments);

// The account of invoice `number`: its first issued entry in the ledger of
// `store` (read_entries(), a line at a time), the credit notes there that
// credit it but for those whose lines disagree with their amounts, and
// `payments`. Fails when the ledger cannot be read.
result<invoice_account> read_account(const home_store& store, std::uint64_t number, const payments_summary& payments);

// What the accounts of a whole ledger are told by: the payments file, and
// the ledger read once for its summary and what its credit notes credit.
// An entry whose lines disagree with its amounts (lines_disagreement()) is
// damaged here, its figures not counted: its line is among the summary's
// damaged, as "invoice N: " and the disagreement, and in `disagreeing`.
struct accounts_book {
  payments_summary payments;
  ledger_credits credits;
  ledger_summary ledger;
  number_set disagreeing;  // lines
};

// Reads the payments of `store` (read_payments()) and its ledger
// (read_entries(), which fails for a missing one). Both are only ever
// appended to, so they are read without the lock. A home of `paths` whose
// directory is missing fails with the directory's error
// (missing_beside_directory()).
result<accounts_book> read_accounts_book(const home_store& store, const home_paths& paths);

// Reads the ledger of `store` again, up to the lines `book` counted, and
// hands each entry but those of `book`.disagreeing to `on_account` with its
// account by `book`. Returns "" or read_entries()'s failure.
std::string each_account(const home_store& store, const accounts_book& book,
                         const std::function<void(const issued_invoice& entry, const invoice_account& account)>& on_account);

}  // namespace qalo::invoice_tool
