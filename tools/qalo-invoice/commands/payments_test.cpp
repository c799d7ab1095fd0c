/*
 * Drives the tool's `paid`, `unpaid` and `check` commands from outside and compares exit status,
 * printed text and the payments file. The fixture's home has invoices 16671 of 120.00 and 16672 of
 * 12.00, and the number after them is void. Payments and reversals gather as lines of one file, so
 * a command's answer depends on the lines already there. One test walks a single home through a
 * long run of commands, one takes the date from the environment, and one plants faults in the
 * file, has them reported, then repairs what can be mended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payments_home.h"

namespace qalo::invoice_tool::testing {
namespace {

// Fixes the day a run handed this takes as today, so a payment without --date gets a date the
// expected text can spell out.
const std::string today = "QALO_INVOICE_TODAY=2026-12-20";

// payments_home with 16673 void.
class Payments : public payments_home {
 protected:
  void SetUp() override {
    payments_home::SetUp();
    // The counter tells how many numbers were given out, the first being 16671. With 3 it claims
    // 16673 as well, for which the ledger has no line yet.
    write_file(invoice_dir() + "/lastiid", "3");
    // The repair settles that gap by making 16673 void, and ends with 0 as nothing else is wrong.
    // A failure here is fatal, because the void cases below rest on it.
    ASSERT_EQ(run_tool({"check", "--home", home(), "--repair"}).status, 0);
  }
};

TEST_F(Payments, RecordsAndRefusesPaymentsAndReversals) {
  // These hints end a refusal of the arguments alone; one that depends on what the home holds
  // comes without a hint.
  const std::string usage_paid = "Try 'qalo-invoice paid --help'.\n";
  const std::string usage_unpaid = "Try 'qalo-invoice unpaid --help'.\n";
  // Rows run in order on one home: arguments, status, output, error text, and the line recorded,
  // "" when refused. Of the 120.00 of 16671, payment 1 leaves 70.00 and payment 3 nothing;
  // reversal 4 brings back 70.00, payment 5 clears it, and reversal 6 of payment 1 leaves 50.00.
  // Payments and reversals share one run of ids, so `--payment 4` finds no payment: 4 is a
  // reversal. A recorded row added or moved shifts the ids after it.
  expect_runs({
      // Refused before anything is read.
      {{"paid"}, 2, "", "missing invoice NUMBER\n" + usage_paid, ""},
      {{"paid", "16671", "16672"}, 2, "", "unexpected argument '16672'\n" + usage_paid, ""},
      {{"paid", "x"}, 2, "", "'x' is not an invoice number\n" + usage_paid, ""},
      {{"paid", "16671", "--amount", "1.234"}, 2, "", "--amount: '1.234' has more than two decimals\n" + usage_paid, ""},
      {{"paid", "16671", "--amount", "12,5"}, 2, "", "--amount: '12,5' is not a decimal number\n" + usage_paid, ""},
      {{"paid", "16671", "--amount", "0"}, 2, "", "invoice 16671: 0.00 is not above 0.00\n" + usage_paid, ""},
      {{"paid", "16671", "--amount", "-5"}, 2, "", "invoice 16671: -5.00 is not above 0.00\n" + usage_paid, ""},
      {{"paid", "16671", "--date", "2026-02-30"}, 2, "",
       "--date \"2026-02-30\" is not a calendar date YYYY-MM-DD\n" + usage_paid, ""},
      {{"paid", "16671", "--date", "2026-12-21"}, 2, "", "invoice 16671: 2026-12-21 is after today (2026-12-20)\n" + usage_paid,
       ""},
      // Refused by what the home holds.
      {{"paid", "16699"}, 1, "", "invoice 16699: not in the ledger\n", ""},
      {{"paid", "16673"}, 1, "", "invoice 16673: void, so nothing is owed\n", ""},
      {{"paid", "16671", "--date", "2026-12-17"}, 1, "", "invoice 16671: 2026-12-17 is before its issue date 2026-12-18\n",
       ""},
      {{"paid", "16671", "--amount", "120.01"}, 1, "", "invoice 16671: 120.01 is more than the 120.00 owed\n", ""},
      // Recorded.
      {{"paid", "16671", "--amount", "50", "--ref", "BACS 12", "--date", "2026-12-18"}, 0,
       "payment 1: invoice 16671 paid 50.00 on 2026-12-18; 70.00 owed\n", "",
       "payment id=1 invoice=16671 date=2026-12-18 amount=50.00 ref=BACS%2012\n"},
      {{"paid", "16671", "--amount", "70.01"}, 1, "", "invoice 16671: 70.01 is more than the 70.00 owed\n", ""},
      {{"paid", "16672", "--amount", "0.01"}, 0, "payment 2: invoice 16672 paid 0.01 on 2026-12-20; 11.99 owed\n", "",
       "payment id=2 invoice=16672 date=2026-12-20 amount=0.01\n"},
      {{"paid", "16671"}, 0, "payment 3: invoice 16671 paid 70.00 on 2026-12-20; nothing owed\n", "",
       "payment id=3 invoice=16671 date=2026-12-20 amount=70.00\n"},
      {{"paid", "16671", "--amount", "1"}, 1, "", "invoice 16671: paid in full already\n", ""},
      // Reversals.
      {{"unpaid", "16671"}, 2, "", "missing --payment ID\n" + usage_unpaid, ""},
      {{"unpaid", "16671", "--payment", "0"}, 2, "", "--payment: '0' is not a payment id\n" + usage_unpaid, ""},
      {{"unpaid", "16671", "--payment", "9"}, 1, "", "invoice 16671: no payment 9\n", ""},
      {{"unpaid", "16671", "--payment", "2"}, 1, "", "invoice 16671: payment 2 is of invoice 16672\n", ""},
      // Dated before the payment or the invoice, it would take from the bank
      // what was not there yet.
      {{"unpaid", "16671", "--payment", "3", "--date", "2026-12-19"}, 2, "",
       "invoice 16671: 2026-12-19 is before the date of payment 3 (2026-12-20)\n", ""},
      {{"unpaid", "16671", "--payment", "1", "--date", "2026-12-17"}, 2, "",
       "invoice 16671: 2026-12-17 is before its issue date 2026-12-18\n", ""},
      {{"unpaid", "16671", "--payment", "3", "--date", "2026-12-20"}, 0,
       "reversal 4: payment 3 of invoice 16671 (70.00) reversed on 2026-12-20; 70.00 owed\n", "",
       "reversal id=4 of=3 invoice=16671 date=2026-12-20\n"},
      {{"unpaid", "16671", "--payment", "4"}, 1, "", "invoice 16671: no payment 4\n", ""},
      {{"unpaid", "16671", "--payment", "3"}, 1, "", "invoice 16671: payment 3 is reversed already (by reversal 4)\n",
       ""},
      {{"paid", "16671", "--amount", "70"}, 0, "payment 5: invoice 16671 paid 70.00 on 2026-12-20; nothing owed\n", "",
       "payment id=5 invoice=16671 date=2026-12-20 amount=70.00\n"},
      {{"unpaid", "16671", "--payment", "1"}, 0,
       "reversal 6: payment 1 of invoice 16671 (50.00) reversed on 2026-12-20; 50.00 owed\n", "",
       "reversal id=6 of=1 invoice=16671 date=2026-12-20\n"},
  });
}

TEST_F(Payments, TodayIsTheDefaultDate) {
  // A day unlike that of the other tests proves the date comes from the environment. Without
  // --amount the whole balance is paid, here 12.00.
  run_result r = run_tool({"paid", "16672", "--home", home()}, {"QALO_INVOICE_TODAY=2027-03-04"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "payment 1: invoice 16672 paid 12.00 on 2027-03-04; nothing owed\n");
}

TEST_F(Payments, CheckFindsWhatDoesNotAddUp) {
  const std::string file = payments_path();
  write_file(file,
             "payment id=1 invoice=16671 date=2026-12-19 amount=100.00\n"
             "payment id=2 invoice=16671 date=2026-12-19 amount=30.00\n"
             "payment id=3 invoice=16673 date=2026-12-19 amount=1.00\n"
             "payment id=4 invoice=16699 date=2026-12-19 amount=1.00\n"
             "reversal id=5 of=8 invoice=16671 date=2026-12-19\n"
             "garbage\n"
             "payment id=7 invoice=16672 date=2026-12-19 amo");
  const std::string before = payments();
  const std::string head = "counter 3, ledger 2 invoices, 1 void\n";
  // The five faults a repair cannot mend: those of single lines first, then those found by setting
  // the sums against the ledger, by invoice number.
  const std::string faults = file + ":5: reversal 5 of payment 8, which no line before it holds\n" + file +
                             ":6: not a payment or reversal line\n" + file + ": invoice 16671: 130.00 paid is more than its total 120.00\n" +
                             file + ": invoice 16673 is void, but payments name it\n" + file +
                             ": invoice 16699 is in no ledger line, but payments name it\n";
  run_result found = run_tool({"check", "--home", home()});
  EXPECT_EQ(found.status, 1);
  // The same five with the cut-short line reported between the two groups, so `faults` cannot be
  // reused here; that makes 6 problems, 1 of them mendable.
  EXPECT_EQ(found.out, head + file + ":5: reversal 5 of payment 8, which no line before it holds\n" + file +
                           ":6: not a payment or reversal line\n" + file +
                           ": the last line has no line end (cut short by a stopped run; not read)\n" + file +
                           ": invoice 16671: 130.00 paid is more than its total 120.00\n" + file +
                           ": invoice 16673 is void, but payments name it\n" + file +
                           ": invoice 16699 is in no ledger line, but payments name it\n" +
                           "6 problems; 'qalo-invoice check --repair' mends 1 of them\n");
  EXPECT_EQ(payments(), before) << "a plain check changes nothing";

  // Still status 1 after the repair, since the other five problems remain. The closed line is now
  // told as "left alone" and no longer counted.
  run_result repaired = run_tool({"check", "--home", home(), "--repair"});
  EXPECT_EQ(repaired.status, 1);
  EXPECT_EQ(repaired.out, "repaired: the payments file's cut-short last line closed, not to be read\n" + head + faults +
                              "left alone: " + file + ":7 was cut short by a stopped run, and is not read\n" +
                              "5 problems\n");
  EXPECT_EQ(payments(), before + " torn\n") << "only appended to";
  // Its id is not given again, and nothing it held was paid.
  run_result paid = run_tool({"paid", "16672", "--home", home()}, {today});
  // The cut-short line had claimed id 7, so the next is 8. All 12.00 of 16672 was still owed.
  EXPECT_EQ(paid.out, "payment 8: invoice 16672 paid 12.00 on 2026-12-20; nothing owed\n");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
