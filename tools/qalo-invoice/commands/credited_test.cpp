#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts_home.h"

namespace qalo::invoice_tool::testing {
namespace {

using PaidWithCredits = accounts_home;

// What is owed of an invoice is what its credit notes leave; a credit note
// itself is never paid.
TEST_F(PaidWithCredits, PaysOnlyWhatTheCreditNotesLeave) {
  const std::string before = read_file(payments_path()).value_or("<missing>");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } runs[] = {
      {{"paid", "16678"}, 1, "", "qalo-invoice: invoice 16678: a credit note of invoice 16674, so nothing is owed of it\n"},
      {{"paid", "16676", "--amount", "1"}, 1, "", "qalo-invoice: invoice 16676: credited in full, so nothing is owed\n"},
      {{"paid", "16674", "--amount", "60.01"}, 1, "", "qalo-invoice: invoice 16674: 60.01 is more than the 60.00 owed\n"},
  };
  for (const auto& r : runs) {
    run_result result = run(r.args);
    EXPECT_EQ(result.status, r.status) << r.args[1];
    EXPECT_EQ(result.out, r.out) << r.args[1];
    EXPECT_EQ(result.err, r.err) << r.args[1];
  }
  EXPECT_EQ(read_file(payments_path()).value_or("<missing>"), before) << "nothing written";

  run_result paid = run({"paid", "16674"});
  EXPECT_EQ(paid.status, 0) << paid.err;
  EXPECT_EQ(paid.out, "payment 7: invoice 16674 paid 60.00 on 2027-06-30; nothing owed\n");
  EXPECT_EQ(read_file(payments_path()).value_or("<missing>"),
            before + "payment id=7 invoice=16674 date=2027-06-30 amount=60.00 %#930b046e\n");
  EXPECT_EQ(lines_of(run({"list", "--format", "tsv", "--from", "16674", "--to", "16674"}).out).back(),
            "16674\t2027-06-01\t2027-06-29\tBrook Farm Ltd\tBoiler repair\t100.00\t20.00\t\t120.00\t0.00\tpaid");
  run_result reversed = run({"unpaid", "16674", "--payment", "7"});
  EXPECT_EQ(reversed.out, "reversal 8: payment 7 of invoice 16674 (60.00) reversed on 2027-06-30; 60.00 owed\n");
}

// Payments within the total are no fault, even past what is owed once a
// credit note credits part of it: that is money due back. Payments past
// the total, and a payment of a credit note, are.
TEST_F(PaidWithCredits, CheckCountsTheCredits) {
  write_file(payments_path(), read_file(payments_path()).value_or("") +
                                  "payment id=7 invoice=16674 date=2027-06-05 amount=100.00\n"
                                  "payment id=8 invoice=16677 date=2027-06-05 amount=1.00\n"
                                  "payment id=9 invoice=16671 date=2027-06-05 amount=120.00\n"
                                  "payment id=10 invoice=16676 date=2027-06-05 amount=120.01\n");
  run_result r = run_tool({"check", "--home", home()});
  EXPECT_EQ(r.status, 1);
  // 16671 is paid in full and no more, 16674 has 40.00 due back: nothing
  // is told of them.
  const std::string file = payments_path();
  EXPECT_EQ(r.out, "counter 12, ledger 11 invoices, 1 void\n" + file +
                       ": invoice 16676: 120.01 paid is more than its total 120.00\n" + file +
                       ": invoice 16677 is a credit note, but payments name it\n2 problems\n");

  const std::string before = read_file(payments_path()).value_or("<missing>");
  run_tool({"check", "--home", home(), "--repair"});
  EXPECT_EQ(read_file(payments_path()).value_or("<missing>"), before) << "check --repair never rewrites payments";
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
