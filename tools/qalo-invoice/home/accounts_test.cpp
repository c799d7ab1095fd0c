/*
 * Checks state, amount owed and age against a table of small ledgers and payments files, written
 * to a temporary home and read back through the real store. Each case is read by both routes, the
 * book with each_account() and read_account() alone, and both must give the same answers. A second
 * test holds the README's entry of `list` to the names that state_name() returns.
 */
#include "qalo-invoice/home/accounts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ledger_fixtures.h"
#include "qalo-invoice/home/directory_store.h"
#include "qalo-invoice/input/money.h"
#include "qalo/test_support/files.h"
#include "qalo/test_support/temp_dir.h"

namespace qalo::invoice_tool {
namespace {

// Fixed, so that the ages in the table do not move with the clock. Each due date there is chosen
// by its distance from this day: 2027-05-31 is 30 days before it, 2027-05-30 is 31.
const std::string today = "2027-06-30";

// Invoice 16671 of 100.00 and 20.00 VAT, issued on 2027-01-01, due on `due`.
issued_invoice invoice_of(const std::string& due, double subtotal = 100, double vat = 20) {
  // The default amounts make a total of 120.00, which paid_120 settles exactly and paid_50 leaves
  // 70.00 short.
  return testing::issued_entry(16671, "2027-01-01", due, "Smith & Sons", subtotal, vat);
}

// Credit note `number` of invoice 16671, crediting `subtotal` and `vat`.
issued_invoice credit_note(std::uint64_t number, double subtotal, double vat) {
  // The amounts are given as positive figures, though the entry's total reads as negative: 50 and
  // 10 credit 60.00.
  return testing::credit_entry(number, "Smith & Sons", 16671, "2027-01-01", subtotal, vat);
}

// The entries are written to the ledger in the order given, and `payments` is the payments file's
// text as it stands. `owed` and `age` are both empty for a void entry and for a credit note.
struct account_case {
  const char* name;
  std::vector<issued_invoice> ledger;
  std::string payments;
  std::uint64_t number;  // the entry told
  const char* state;
  const char* owed;  // "" for none
  const char* age;
};

// Both lines carry id 1, so a case uses one or the other and numbers the lines it adds from 2.
const char* const paid_120 = "payment id=1 invoice=16671 date=2027-01-10 amount=120.00\n";
const char* const paid_50 = "payment id=1 invoice=16671 date=2027-01-10 amount=50.00\n";

// Each case a ledger and a payments file of its own, told on 2027-06-30.
const std::vector<account_case>& account_cases() {
  // Due dates come in pairs on both sides of each bucket's edge: 30 and 31, 60 and 61, 90 and 91
  // days. The amounts follow owed(): 120.00 less 60.00 credited and 50.00 paid leaves 10.00. In
  // the last case the payment no longer counts but the refund does, so 120.00 less 120.00 credited
  // plus 120.00 paid back is 120.00 owed, while refund_due() is 0 because kept is negative. That
  // one fails if state() tests is_credited() before owed().
  static const std::vector<account_case> cases = {
      {"open, due today", {invoice_of("2027-06-30")}, "", 16671, "open", "120.00", "not_due"},
      {"part-paid, not yet due", {invoice_of("2027-07-10")}, paid_50, 16671, "part-paid", "70.00", "not_due"},
      {"paid", {invoice_of("2027-06-30")}, paid_120, 16671, "paid", "0.00", "not_due"},
      {"paid in full, long past due", {invoice_of("2027-03-31")}, paid_120, 16671, "paid", "0.00", "over_90"},
      {"paid in two", {invoice_of("2027-06-30")},
       "payment id=1 invoice=16671 date=2027-01-10 amount=119.99\n"
       "payment id=2 invoice=16671 date=2027-01-11 amount=0.01\n",
       16671, "paid", "0.00", "not_due"},
      {"credited wholly", {invoice_of("2027-06-30"), credit_note(16672, 100, 20)}, "", 16671, "credited", "0.00",
       "not_due"},
      {"credited wholly in two notes", {invoice_of("2027-06-30"), credit_note(16672, 50, 10), credit_note(16673, 50, 10)},
       "", 16671, "credited", "0.00", "not_due"},
      {"partly credited", {invoice_of("2027-06-30"), credit_note(16672, 50, 10)}, "", 16671, "open", "60.00",
       "not_due"},
      {"partly credited then paid", {invoice_of("2027-06-30"), credit_note(16672, 50, 10)},
       "payment id=1 invoice=16671 date=2027-01-10 amount=60.00\n", 16671, "paid", "0.00", "not_due"},
      {"partly credited and part-paid, overdue", {invoice_of("2027-05-30"), credit_note(16672, 50, 10)}, paid_50,
       16671, "overdue", "10.00", "31-60"},
      {"the credit note itself", {invoice_of("2027-06-30"), credit_note(16672, 50, 10)}, "", 16672, "credit note", "",
       ""},
      {"overdue open", {invoice_of("2027-06-29")}, "", 16671, "overdue", "120.00", "1-30"},
      {"overdue part-paid", {invoice_of("2027-05-16")}, paid_50, 16671, "overdue", "70.00", "31-60"},
      {"void", {void_entry(16671, "render failed")}, "", 16671, "void", "", ""},
      {"a reversed payment", {invoice_of("2027-06-30")},
       std::string(paid_120) + "reversal id=2 of=1 invoice=16671 date=2027-01-11\n", 16671, "open", "120.00",
       "not_due"},
      {"a reversed payment and one that stands", {invoice_of("2027-06-30")},
       std::string(paid_120) + "reversal id=2 of=1 invoice=16671 date=2027-01-11\n" +
           "payment id=3 invoice=16671 date=2027-01-12 amount=20.00\n",
       16671, "part-paid", "100.00", "not_due"},
      {"a payment of another invoice", {invoice_of("2027-06-30")},
       "payment id=1 invoice=16672 date=2027-01-10 amount=120.00\n", 16671, "open", "120.00", "not_due"},
      {"30 days past due", {invoice_of("2027-05-31")}, "", 16671, "overdue", "120.00", "1-30"},
      {"31 days past due", {invoice_of("2027-05-30")}, "", 16671, "overdue", "120.00", "31-60"},
      {"60 days past due", {invoice_of("2027-05-01")}, "", 16671, "overdue", "120.00", "31-60"},
      {"61 days past due", {invoice_of("2027-04-30")}, "", 16671, "overdue", "120.00", "61-90"},
      {"90 days past due", {invoice_of("2027-04-01")}, "", 16671, "overdue", "120.00", "61-90"},
      {"91 days past due", {invoice_of("2027-03-31")}, "", 16671, "overdue", "120.00", "over_90"},
      {"a due date of free text", {invoice_of("30 days")}, "", 16671, "open", "120.00", "not_due"},
      {"a total of 0", {invoice_of("2027-03-31", 0, 0)}, "", 16671, "paid", "0.00", "over_90"},
      // A credit note of an invoice paid leaves money due back to the client.
      {"paid, then credited wholly", {invoice_of("2027-06-30"), credit_note(16672, 100, 20)}, paid_120, 16671,
       "refund due", "-120.00", "not_due"},
      {"part-paid, then credited wholly", {invoice_of("2027-06-30"), credit_note(16672, 100, 20)}, paid_50, 16671,
       "refund due", "-50.00", "not_due"},
      {"paid, then credited in part", {invoice_of("2027-06-30"), credit_note(16672, 50, 10)}, paid_120, 16671,
       "refund due", "-60.00", "not_due"},
      {"paid, credited in part, refunded in part", {invoice_of("2027-06-30"), credit_note(16672, 50, 10)},
       std::string(paid_120) + "refund id=2 credit=16672 invoice=16671 date=2027-01-12 amount=20.00\n", 16671,
       "refund due", "-40.00", "not_due"},
      {"paid, credited wholly, refunded", {invoice_of("2027-06-30"), credit_note(16672, 100, 20)},
       std::string(paid_120) + "refund id=2 credit=16672 invoice=16671 date=2027-01-12 amount=120.00\n", 16671,
       "credited", "0.00", "not_due"},
      {"paid, credited in part, refunded", {invoice_of("2027-06-30"), credit_note(16672, 50, 10)},
       std::string(paid_120) + "refund id=2 credit=16672 invoice=16671 date=2027-01-12 amount=60.00\n", 16671, "paid",
       "0.00", "not_due"},
      {"a refund reversed", {invoice_of("2027-06-30"), credit_note(16672, 100, 20)},
       std::string(paid_120) + "refund id=2 credit=16672 invoice=16671 date=2027-01-12 amount=120.00\n" +
           "refund-reversal id=3 of=2 credit=16672 invoice=16671 date=2027-01-13\n",
       16671, "refund due", "-120.00", "not_due"},
      // The money went back, and then the payment bounced: it is owed again.
      {"refunded, then the payment reversed", {invoice_of("2027-06-29"), credit_note(16672, 100, 20)},
       std::string(paid_120) + "refund id=2 credit=16672 invoice=16671 date=2027-01-12 amount=120.00\n" +
           "reversal id=3 of=1 invoice=16671 date=2027-01-13\n",
       16671, "overdue", "120.00", "1-30"},
  };
  return cases;
}

class Accounts : public ::testing::Test {
 protected:
  // create_directory() is true only when it makes the directory, so this also fails if one is
  // already there. A fatal failure here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(std::filesystem::create_directory(paths().invoice)); }
  home_paths paths() const { return home_paths(dir_.path()); }
  std::string ledger_path() const { return paths().ledger; }
  std::string payments_path() const { return paths().payments; }

 private:
  // One directory per test, shared by all the cases of the table.
  test_support::temp_dir dir_;
};

// The account as list and owed read it (each_account(), the credit notes
// gathered over the whole ledger first) and as paid reads it
// (read_account()) agree.
TEST_F(Accounts, StateOwedAndAgeOfEachInvoice) {
  for (const account_case& c : account_cases()) {
    // Names the case in each failure below, as they all come from the same lines.
    SCOPED_TRACE(c.name);
    std::string lines;
    for (const issued_invoice& entry : c.ledger) lines += entry_line(entry);
    ASSERT_TRUE(test_support::write_file(ledger_path(), lines));
    // Written even when the case has no payments, so that the file of the case before does not
    // carry over.
    ASSERT_TRUE(test_support::write_file(payments_path(), c.payments));
    result<accounts_book> book = read_accounts_book(directory_store(paths()), paths());
    ASSERT_TRUE(book.ok()) << book.error();
    // A fixture line that was not understood must stop the case: with its payment left out, a case
    // that expects the full 120.00 owed could pass for the wrong reason.
    ASSERT_TRUE(book.value().payments.problems.empty());
    // The damaged lines include entries whose lines disagree with their amounts, which
    // each_account() would pass over.
    ASSERT_TRUE(book.value().ledger.word_problems.empty() && book.value().ledger.damaged.empty());
    std::vector<invoice_account> accounts;
    ASSERT_EQ(each_account(directory_store(paths()), book.value(),
                           [&](const issued_invoice& entry, const invoice_account& account) {
                             // Every entry of the ledger is handed over, credit notes included;
                             // only the one the case tells is kept.
                             if (entry.record.id == c.number) accounts.push_back(account);
                           }),
              "");
    // None would mean that the entry was left out, two that it was handed over twice.
    ASSERT_EQ(accounts.size(), 1u);
    // Only the payments are shared with the first route; the credits are summed afresh from the
    // ledger.
    result<invoice_account> alone = read_account(directory_store(paths()), c.number, book.value().payments);
    ASSERT_TRUE(alone.ok()) << alone.error();
    accounts.push_back(alone.value());
    for (const invoice_account& account : accounts) {
      const account_state state = account.state(today);
      EXPECT_EQ(state_name(state), c.state);
      // Their pence are not blank by themselves: owed() of a credit note of 60.00 is -60.00, its
      // negative total. The table leaves them out, so they are not compared.
      const bool shown = state != account_state::void_entry && state != account_state::credit_note;
      EXPECT_EQ(shown ? pence_text(account.owed()) : "", c.owed);
      // The cast works as an index only while ageing_names keeps the order of `ageing`.
      EXPECT_EQ(shown ? ageing_names[static_cast<std::size_t>(account.age(today))] : "", c.age);
    }
  }
}

// The README's entry of `list` names every state list shows.
TEST(AccountStates, TheReadmesListEntryNamesEach) {
  const std::optional<std::string> readme = test_support::read_file(QALO_README);
  ASSERT_TRUE(readme.has_value());
  // The entry is the term on a line of its own with its text after a colon on the next; the same
  // word elsewhere in the README does not match.
  const std::size_t begin = readme->find("\n`list`\n: ");
  ASSERT_NE(begin, std::string::npos);
  // Runs to the next blank line that is followed by a backquoted term. When there is none, find()
  // gives npos and substr() stops at the end of the text.
  const std::string entry = readme->substr(begin, readme->find("\n\n`", begin + 1) - begin);
  // Its lines joined, so that a state wrapped over two reads as one.
  std::string joined;
  // A line break and the spaces that indent the next line become one space, so "credit", a break,
  // two spaces and "note" read as "credit note".
  for (std::size_t at = 0; at < entry.size(); ++at) {
    if (entry[at] != '\n') {
      joined += entry[at];
      continue;
    }
    joined += ' ';
    while (at + 1 < entry.size() && entry[at + 1] == ' ') ++at;
  }
  // Listed by hand, so a state added to the enumeration must be added here to be checked.
  for (account_state state : {account_state::open, account_state::part_paid, account_state::overdue,
                              account_state::paid, account_state::credited, account_state::void_entry,
                              account_state::credit_note, account_state::refund_due}) {
    // The backquotes are part of the search, so that "paid" is not found inside "part-paid".
    EXPECT_NE(joined.find("`" + std::string(state_name(state)) + "`"), std::string::npos) << state_name(state);
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
