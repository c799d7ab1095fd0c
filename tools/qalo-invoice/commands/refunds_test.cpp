/*
 * Drives `refund` and `unrefund` from outside, along with the payments and credit notes they
 * depend on, and compares exit status, printed text and the payments file. Money is due back on a
 * credit note only once its invoice has been paid past what is still owed, so the fixture pays
 * first and credits afterwards. Refunds, payments and their reversals share one file and one run
 * of ids. The tests walk through a sequence of refunds, fill the ids up to their limit, and have
 * `check` compare planted refunds with the ledger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payments_home.h"

namespace qalo::invoice_tool::testing {
namespace {

// payments_home with 16671 paid in full on 2026-12-19 (payment 1), then
// credited wholly by 16673, dated 2026-12-18; 16672 credited wholly by
// 16674, nothing paid; 16675 void.
class Refunds : public payments_home {
 protected:
  void SetUp() override {
    payments_home::SetUp();
    // Paid before it is credited, because a payment on an invoice credited in full is refused. It
    // takes id 1, so the first refund below is 2.
    ASSERT_EQ(run({"paid", "16671", "--date", "2026-12-19"}).status, 0);
    // Credit notes draw their numbers from the same run as invoices, so this order gives 16673 to
    // the first and 16674 to the second. Their date, a day before the payment's, lets the tests
    // tell the two limits on a refund's date apart: 2026-12-18 is too early for the payment only,
    // 2026-12-17 for the credit note too.
    for (const char* invoice : {"16671", "16672"}) {
      run_result r = run({"credit", invoice, "--reason", "Job cancelled", "--issue-date", "2026-12-18", "--svg-only"});
      ASSERT_EQ(r.status, 0) << r.err;
    }
    // Two invoices and two credit notes used four numbers; a count of 5 claims 16675 with no
    // ledger line, which the repair then makes void.
    write_file(invoice_dir() + "/lastiid", "5");
    ASSERT_EQ(run_tool({"check", "--home", home(), "--repair"}).status, 0);
  }
};

TEST_F(Refunds, RecordsAndRefusesRefundsAndTheirReversals) {
  const std::string usage_refund = "Try 'qalo-invoice refund --help'.\n";
  const std::string usage_unrefund = "Try 'qalo-invoice unrefund --help'.\n";
  // Rows run in order on one home, so each builds on those before it. Of the 120.00 due back on
  // 16673, refund 2 leaves 100.00 and refund 3 nothing; undoing refund 2 makes 20.00 due again,
  // which refund 5 pays. Id 1 is a payment, hence "no refund 1". At the end 16671 is credited,
  // paid and refunded 120.00 each, so reversing its payment leaves 120.00 owed, and `paid`,
  // refused earlier, is accepted.
  expect_runs({
      // Refused before anything is read.
      {{"refund"}, 2, "", "missing credit note NUMBER\n" + usage_refund, ""},
      {{"refund", "16673", "16674"}, 2, "", "unexpected argument '16674'\n" + usage_refund, ""},
      {{"refund", "x"}, 2, "", "'x' is not a credit note number\n" + usage_refund, ""},
      {{"refund", "16673", "--amount", "0"}, 2, "", "credit note 16673: 0.00 is not above 0.00\n" + usage_refund, ""},
      {{"refund", "16673", "--amount", "1.234"}, 2, "", "--amount: '1.234' has more than two decimals\n" + usage_refund,
       ""},
      {{"refund", "16673", "--date", "2026-12-21"}, 2, "",
       "credit note 16673: 2026-12-21 is after today (2026-12-20)\n" + usage_refund, ""},
      {{"refund", "16673", "--ref", "BACS\t9"}, 2, "", "--ref: holds the control byte 0x09\n" + usage_refund, ""},
      // Refused by what the home holds.
      {{"refund", "16699"}, 1, "", "credit note 16699: not in the ledger\n", ""},
      {{"refund", "16675"}, 1, "", "credit note 16675: void, so nothing is refunded of it\n", ""},
      {{"refund", "16671"}, 1, "", "invoice 16671: not a credit note; refunds are paid back against credit notes\n",
       ""},
      {{"refund", "16674"}, 1, "",
       "credit note 16674: nothing is due back: invoice 16672 was not paid past what is owed of it\n", ""},
      {{"refund", "16673", "--amount", "120.01"}, 1, "", "credit note 16673: 120.01 is more than the 120.00 due back\n",
       ""},
      // Before the money it pays back was received, or before the credit note.
      {{"refund", "16673", "--date", "2026-12-18"}, 2, "",
       "credit note 16673: 2026-12-18 is before the date of payment 1 (2026-12-19)\n", ""},
      {{"refund", "16673", "--date", "2026-12-17"}, 2, "",
       "credit note 16673: 2026-12-17 is before its issue date 2026-12-18\n", ""},
      // Recorded.
      {{"refund", "16673", "--amount", "20", "--ref", "BACS 9", "--date", "2026-12-19"}, 0,
       "refund 2: credit note 16673 of invoice 16671 refunded 20.00 on 2026-12-19; 100.00 due back\n", "",
       "refund id=2 credit=16673 invoice=16671 date=2026-12-19 amount=20.00 ref=BACS%209\n"},
      {{"refund", "16673"}, 0, "refund 3: credit note 16673 of invoice 16671 refunded 100.00 on 2026-12-20; nothing due back\n",
       "", "refund id=3 credit=16673 invoice=16671 date=2026-12-20 amount=100.00\n"},
      {{"refund", "16673", "--amount", "1"}, 1, "", "credit note 16673: refunded in full already\n", ""},
      {{"paid", "16671"}, 1, "", "invoice 16671: credited in full, so nothing is owed\n", ""},
      // Reversals.
      {{"unrefund", "16673"}, 2, "", "missing --refund ID\n" + usage_unrefund, ""},
      {{"unrefund", "16673", "--refund", "0"}, 2, "", "--refund: '0' is not a refund id\n" + usage_unrefund, ""},
      {{"unrefund", "16673", "--refund", "1"}, 1, "", "credit note 16673: no refund 1\n", ""},
      {{"unrefund", "16674", "--refund", "2"}, 1, "", "credit note 16674: refund 2 is of credit note 16673\n", ""},
      {{"unrefund", "16673", "--refund", "3", "--date", "2026-12-19"}, 2, "",
       "credit note 16673: 2026-12-19 is before the date of refund 3 (2026-12-20)\n", ""},
      {{"unrefund", "16673", "--refund", "2"}, 0,
       "refund-reversal 4: refund 2 of credit note 16673 (20.00) reversed on 2026-12-20; 20.00 due back\n", "",
       "refund-reversal id=4 of=2 credit=16673 invoice=16671 date=2026-12-20\n"},
      {{"unrefund", "16673", "--refund", "2"}, 1, "",
       "credit note 16673: refund 2 is reversed already (by refund-reversal 4)\n", ""},
      {{"refund", "16673"}, 0, "refund 5: credit note 16673 of invoice 16671 refunded 20.00 on 2026-12-20; nothing due back\n",
       "", "refund id=5 credit=16673 invoice=16671 date=2026-12-20 amount=20.00\n"},
      // Paid back, and then the payment bounced: the invoice is owed again.
      {{"unpaid", "16671", "--payment", "1"}, 0,
       "reversal 6: payment 1 of invoice 16671 (120.00) reversed on 2026-12-20; 120.00 owed\n", "",
       "reversal id=6 of=1 invoice=16671 date=2026-12-20\n"},
      {{"paid", "16671"}, 0, "payment 7: invoice 16671 paid 120.00 on 2026-12-20; nothing owed\n", "",
       "payment id=7 invoice=16671 date=2026-12-20 amount=120.00\n"},
  });
}

// No command gives an id past the largest: it would wrap round to 0, a
// line the reader refuses.
TEST_F(Refunds, NoIdIsGivenPastTheLargest) {
  // The id is 2^64 - 1, the most a std::uint64_t holds. The line is otherwise sound, and its 1.00
  // leaves 119.00 due back on 16673, so the refund tried below has something to pay.
  write_file(payments_path(), payments() +
                                  "refund id=18446744073709551615 credit=16673 invoice=16671 date=2026-12-20 "
                                  "amount=1.00\n");
  // A fresh invoice is needed because 16671 and 16672 are credited in full, and `paid` would be
  // refused for that instead of for the id.
  std::vector<std::string> owing = with_value(sample_issue(), "--vat", "20");  // 16676, nothing paid
  owing.push_back("--svg-only");
  ASSERT_EQ(run_tool(owing).status, 0);
  const std::string before = payments();
  const std::string refused = "qalo-invoice: " + payments_path() +
                              ": id 18446744073709551615 is the largest there is, so nothing more can be recorded in it\n";
  // Each of these would be accepted but for the id: 16676 is owed, payment 1 and the last refund
  // stand unreversed, and 16673 has money due back. The reversals are tried too, as they also take
  // a new id.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"paid", "16676", "--amount", "1"},
           {"unpaid", "16671", "--payment", "1"},
           {"refund", "16673"},
           {"unrefund", "16673", "--refund", "18446744073709551615"},
       }) {
    run_result r = run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_EQ(r.err, refused) << args[0];
    // The refusal must come before anything is written, not after a line with a wrapped id is
    // added.
    EXPECT_EQ(payments(), before) << args[0];
  }
  // Holding the largest id is no fault in itself, so the file still passes.
  EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0);
}

// Refunds that no credit note of the ledger can hold.
TEST_F(Refunds, CheckFindsRefundsThatDoNotAddUp) {
  // Each line is well formed, so the faults show only against the ledger. The first two come to
  // 120.01, a penny over what 16673 credits; the rest name a credit note of another invoice, a
  // void number, an invoice and an unknown number.
  write_file(payments_path(), payments() +
                                  "refund id=2 credit=16673 invoice=16671 date=2026-12-20 amount=100.00\n"
                                  "refund id=3 credit=16673 invoice=16671 date=2026-12-20 amount=20.01\n"
                                  "refund id=4 credit=16674 invoice=16671 date=2026-12-20 amount=1.00\n"
                                  "refund id=5 credit=16675 invoice=16671 date=2026-12-20 amount=1.00\n"
                                  "refund id=6 credit=16672 invoice=16671 date=2026-12-20 amount=1.00\n"
                                  "refund id=7 credit=16699 invoice=16671 date=2026-12-20 amount=1.00\n");
  const std::string file = payments_path();
  run_result r = run_tool({"check", "--home", home()});
  EXPECT_EQ(r.status, 1);
  // The ledger's count of 4 takes in the two credit notes. Problems come by number and not by
  // line, so 16672, named by refund 6, is told first; the two refunds of 16673 make one problem,
  // hence 5 from six lines.
  EXPECT_EQ(r.out, "counter 5, ledger 4 invoices, 1 void\n" + file + ": invoice 16672 is not a credit note, but refunds name it\n" +
                       file + ": credit note 16673: 120.01 refunded is more than the 120.00 it credits\n" + file +
                       ": credit note 16674 credits invoice 16672, but its refunds name invoice 16671\n" + file +
                       ": credit note 16675 is void, but refunds name it\n" + file +
                       ": credit note 16699 is in no ledger line, but refunds name it\n" + "5 problems\n");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
