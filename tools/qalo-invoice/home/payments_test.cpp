/*
 * Checks how a payments event is written as one line of text and parsed back, and what a file of
 * such lines adds up to. The PaymentLine tests work on strings alone; the Payments tests put lines
 * into a file in a temporary directory and read it into a summary of sums, reversals, problems and
 * the next id. A line that does not fit is reported in the summary with its line number, and the
 * read itself still succeeds. Amounts are written in pounds and held in pence, so 120.00 is 12000.
 * Appending takes the summary just read, so a read comes before every append.
 */
#include "qalo-invoice/home/payments.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ledger_fixtures.h"
#include "qalo/test_support/files.h"
#include "qalo/test_support/temp_dir.h"

namespace qalo::invoice_tool {
namespace {

TEST(PaymentLine, WritesEachKindAndReadsItBack) {
  // The reference holds a blank and a percent sign, the two characters that would break a line: a
  // blank separates words, and a percent sign starts an escape. They are written as %20 and %25.
  payment_event paid = testing::payment_of(3, 16672, "2026-12-19", 12000, "BACS 12%");
  const payment_event reversal = testing::reversal_of(4, 3, 16672, "2026-12-20");
  const std::string paid_line = payment_line(paid);
  // The last word, %# and eight hex digits, is written by payment_line() itself. Its digits differ
  // from line to line, so a change to any expected line here changes them too. The lines the file
  // tests write by hand lack this word and are read all the same.
  EXPECT_EQ(paid_line, "payment id=3 invoice=16672 date=2026-12-19 amount=120.00 ref=BACS%2012%25 %#39d28ea2\n");
  EXPECT_EQ(payment_line(reversal), "reversal id=4 of=3 invoice=16672 date=2026-12-20 %#13da70ed\n");
  payment_event read;
  // The parser takes a line without its line end, so the last character is cut off first. An empty
  // answer means the line was read.
  ASSERT_EQ(parse_payment_line(paid_line.substr(0, paid_line.size() - 1), read), "");
  EXPECT_EQ(read.id, 3u);
  EXPECT_EQ(read.invoice, 16672u);
  EXPECT_EQ(read.date, "2026-12-19");
  EXPECT_EQ(read.pence, 12000);
  EXPECT_EQ(read.ref, "BACS 12%");
  // An empty reference leaves out the whole ref= word rather than writing one with no value.
  paid.ref.clear();
  EXPECT_EQ(payment_line(paid), "payment id=3 invoice=16672 date=2026-12-19 amount=120.00 %#e8206aad\n");

  // Copied after the reference was cleared, so the refund keeps the invoice, date and amount of
  // the payment and gets a reference of its own below.
  payment_event refund = paid;
  refund.what = payment_event::kind::refund;
  refund.id = 5;
  refund.credit = 16673;
  refund.ref = "BACS 9";
  payment_event refund_reversal = reversal;
  refund_reversal.what = payment_event::kind::refund_reversal;
  refund_reversal.id = 6;
  refund_reversal.of = 5;
  refund_reversal.credit = 16673;
  for (const auto& [event, line] :
       {std::pair{refund, "refund id=5 credit=16673 invoice=16672 date=2026-12-19 amount=120.00 ref=BACS%209 %#56152a19\n"},
        std::pair{refund_reversal, "refund-reversal id=6 of=5 credit=16673 invoice=16672 date=2026-12-20 %#b7cf5b86\n"}}) {
    EXPECT_EQ(payment_line(event), line);
    // The same `read` is filled again on each turn, so the parser has to reset the fields a line
    // does not name. Without that, the refund-reversal would still show the refund's amount and
    // reference.
    ASSERT_EQ(parse_payment_line(std::string(line).substr(0, std::string(line).size() - 1), read), "") << line;
    EXPECT_EQ(read.what, event.what);
    EXPECT_EQ(read.id, event.id);
    EXPECT_EQ(read.of, event.of);
    EXPECT_EQ(read.credit, event.credit);
    EXPECT_EQ(read.invoice, event.invoice);
    EXPECT_EQ(read.date, event.date);
    // A refund-reversal's line holds neither an amount nor a reference, so 0 and an empty text are
    // expected for it, whatever the event that was written holds.
    EXPECT_EQ(read.pence, event.what == payment_event::kind::refund ? 12000 : 0);
    EXPECT_EQ(read.ref, event.what == payment_event::kind::refund ? "BACS 9" : "");
  }
}

TEST(PaymentLine, TellsWhyADamagedLineIsNotRead) {
  // Each case gives the exact message for one damaged line. Which keys are known depends on the
  // line's first word: of= is unknown on a payment but required on a reversal, and amount= is the
  // other way round. A word without an equals sign counts as an unknown key as well.
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"", "not a payment or reversal line"},
      {"rebate id=1 invoice=1 date=2026-12-19", "not a payment or reversal line"},
      {"refund id=1 invoice=1 date=2026-12-19", "missing credit="},
      {"refund id=1 credit=x invoice=1 date=2026-12-19 amount=1.00", "bad value: credit=x (a credit note's number)"},
      {"refund id=1 credit=2 invoice=1 date=2026-12-19 amount=0.00",
       "bad value: amount=0.00 (an amount above 0 with two decimals)"},
      {"refund id=1 credit=2 invoice=1 date=2026-12-19 amount=1.00 of=3", "unknown key: of=3"},
      {"refund-reversal id=2 credit=2 invoice=1 date=2026-12-19", "missing of="},
      {"refund-reversal id=2 of=1 invoice=1 date=2026-12-19", "missing credit="},
      {"refund-reversal id=2 of=1 credit=2 invoice=1 date=2026-12-19 ref=x", "unknown key: ref=x"},
      {"payment id=1 invoice=1 date=2026-12-19", "missing amount="},
      {"payment id=1 invoice=1 amount=1.00", "missing date="},
      {"reversal id=2 invoice=1 date=2026-12-19", "missing of="},
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.00 amount=2.00", "key given twice: amount=2.00"},
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.00 of=3", "unknown key: of=3"},
      {"reversal id=2 of=1 invoice=1 date=2026-12-19 amount=1.00", "unknown key: amount=1.00"},
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.00 note", "unknown key: note"},
      {"payment id=1  invoice=1 date=2026-12-19 amount=1.00", "an empty word: two blanks in a row"},
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.00 ", "an empty word: a blank at its end"},
      // A word is shown as a message shows what a file gave.
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.00 \x1b[31m=\xff", "unknown key: \\x1b[31m=\\xff"},
      {"payment id=0 invoice=1 date=2026-12-19 amount=1.00", "bad value: id=0 (a whole number of 1 or more)"},
      {"payment id=1 invoice=x date=2026-12-19 amount=1.00", "bad value: invoice=x (an invoice number)"},
      {"payment id=1 invoice=1 date=2026-02-30 amount=1.00", "bad value: date=2026-02-30 (a date YYYY-MM-DD)"},
      {"payment id=1 invoice=1 date=2026-12-19 amount=0.00",
       "bad value: amount=0.00 (an amount above 0 with two decimals)"},
      {"payment id=1 invoice=1 date=2026-12-19 amount=-1.00",
       "bad value: amount=-1.00 (an amount above 0 with two decimals)"},
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.005",
       "bad value: amount=1.005 (an amount above 0 with two decimals)"},
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.00 ref=%zz", "bad value: ref=%zz (a percent-encoded text)"},
      // A file saved with CR LF line ends: the reference would take the CR in.
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.00\r", "ends with a carriage return (a line end saved as CR LF)"},
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.00 ref=BACS\r",
       "ends with a carriage return (a line end saved as CR LF)"},
  };
  for (const auto& c : cases) {
    // A new event for each case, so that nothing parsed from an earlier line can be left in it.
    payment_event event;
    EXPECT_EQ(parse_payment_line(c.line, event), c.reason) << c.line;
  }
}

// GoogleTest makes a new fixture object for each test, so each starts with its own directory and
// no payments file in it until write() is called.
class Payments : public ::testing::Test {
 protected:
  std::string path() const { return dir_.path() + "/payments"; }
  // A failed ASSERT leaves only this helper, not the test that called it, which goes on to read
  // whatever is there.
  void write(const std::string& text) { ASSERT_TRUE(test_support::write_file(path(), text)); }
  // ASSERT cannot be used in a function that returns a value, so a failed read is noted with
  // EXPECT and an empty summary is returned, which keeps value() from being called on a failure.
  payments_summary read() {
    result<payments_summary> summary = read_payments(path());
    EXPECT_TRUE(summary.ok()) << summary.error();
    return summary.ok() ? summary.value() : payments_summary{};
  }

 private:
  test_support::temp_dir dir_;
};

// A home without payments yet is no error. The first id is 1, since the parser refuses 0, and the
// line end counts as present because there is no cut line to close.
TEST_F(Payments, AMissingFileHoldsNone) {
  payments_summary summary = read();
  EXPECT_TRUE(summary.paid.empty());
  EXPECT_EQ(summary.next_id(), 1u);
  EXPECT_TRUE(summary.ends_with_line_end);
}

TEST_F(Payments, SumsWhatWasPaidLessWhatWasReversed) {
  write("payment id=1 invoice=16671 date=2026-12-19 amount=50.00\n"
        "payment id=2 invoice=16672 date=2026-12-19 amount=10.00\n"
        "payment id=3 invoice=16671 date=2026-12-19 amount=20.05\n"
        "reversal id=4 of=1 invoice=16671 date=2026-12-20\n"
        "payment id=5 invoice=16673 date=2026-12-20 amount=7.00\n"
        "reversal id=6 of=5 invoice=16673 date=2026-12-20\n");
  std::vector<std::pair<std::uint64_t, bool>> seen;
  result<payments_summary> summary = read_payments(path(), [&](std::size_t, const payment_event& p, bool reversed) {
    seen.emplace_back(p.id, reversed);
  });
  ASSERT_TRUE(summary.ok());
  // 50.00 and 20.05 were paid and the 50.00 reversed, which leaves 2005 pence.
  EXPECT_EQ(summary.value().paid_for(16671), 2005);
  EXPECT_EQ(summary.value().paid_for(16672), 1000);
  // Named by a payment, reversed or not.
  EXPECT_EQ(summary.value().paid.count(16673), 1u);
  EXPECT_EQ(summary.value().paid_for(16673), 0);
  EXPECT_EQ(summary.value().paid_for(99999), 0);
  EXPECT_TRUE(summary.value().problems.empty());
  // Reversals take ids from the same sequence as payments, so the highest is 6, held by a
  // reversal.
  EXPECT_EQ(summary.value().next_id(), 7u);
  // Maps the id of the payment undone to the id of the reversal that undid it.
  EXPECT_EQ(summary.value().reversed, (std::map<std::uint64_t, std::uint64_t>{{1, 4}, {5, 6}}));
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, bool>>{{1, true}, {2, false}, {3, false}, {5, true}}));
}

TEST_F(Payments, TellsLinesThatDoNotFitThoseBeforeThem) {
  write("reversal id=1 of=2 invoice=16671 date=2026-12-20\n"        // before its payment
        "payment id=2 invoice=16671 date=2026-12-19 amount=50.00\n"
        "payment id=2 invoice=16671 date=2026-12-19 amount=9.00\n"  // id repeated: not read
        "reversal id=3 of=2 invoice=16672 date=2026-12-20\n"        // another invoice: undoes nothing
        "payment id=4 invoice=16671 date=2026-12-19 amount=1.00\n"
        "reversal id=5 of=4 invoice=16671 date=2026-12-20\n"
        "reversal id=6 of=4 invoice=16671 date=2026-12-20\n"        // twice
        "payment id=9 invoice=16671 dat\n");                        // damaged, its id still taken
  payments_summary summary = read();
  // Each problem is a line number, counted from 1, with its reason, in file order. A reversal is
  // matched only against lines before it, so the first line is refused although its payment
  // follows directly.
  EXPECT_EQ(summary.problems,
            (std::vector<std::pair<std::size_t, std::string>>{
                {1, "reversal 1 of payment 2, which no line before it holds"},
                {3, "id 2 is not above the id before it (2)"},
                {4, "reversal 3 names invoice 16672, but payment 2 is of invoice 16671"},
                {7, "reversal 6 of payment 4, which reversal 5 reversed already"},
                {8, "unknown key: dat"},
            }));
  // Only the first payment 2 counts. The 9.00 under the repeated id is not read, reversal 3 undoes
  // nothing, and payment 4 was undone by reversal 5.
  EXPECT_EQ(summary.paid_for(16671), 5000);
  // The damaged last line gives no payment, but its id 9 can still be made out and is not given
  // again.
  EXPECT_EQ(summary.next_id(), 10u);
}

TEST_F(Payments, SumsRefundsByInvoiceAndCreditNoteLessWhatWasReversed) {
  write("payment id=1 invoice=16671 date=2026-12-19 amount=120.00\n"
        "refund id=2 credit=16673 invoice=16671 date=2026-12-20 amount=20.00\n"
        "refund id=3 credit=16674 invoice=16671 date=2026-12-20 amount=5.00\n"
        "refund-reversal id=4 of=2 credit=16673 invoice=16671 date=2026-12-20\n"
        "refund id=5 credit=16673 invoice=16671 date=2026-12-20 amount=7.50\n");
  std::vector<std::pair<std::uint64_t, bool>> payments, refunds;
  // Payments go to the first visitor and refunds to the second, each with its own reversed flag.
  result<payments_summary> summary = read_payments(
      path(), [&](std::size_t, const payment_event& p, bool reversed) { payments.emplace_back(p.id, reversed); },
      [&](std::size_t, const payment_event& r, bool reversed) { refunds.emplace_back(r.id, reversed); });
  ASSERT_TRUE(summary.ok());
  const payments_summary& read = summary.value();
  EXPECT_TRUE(read.problems.empty());
  EXPECT_EQ(read.paid_for(16671), 12000) << "refunds are not payments";
  // Refund 2 was reversed, so 5.00 and 7.50 remain for the invoice. By credit note that is 750
  // pence against 16673 and 500 against 16674.
  EXPECT_EQ(read.refunded_for(16671), 1250);
  EXPECT_EQ(read.refunded_against(16673), 750);
  EXPECT_EQ(read.refunded_against(16674), 500);
  EXPECT_EQ(read.refunded_against(16675), 0);
  EXPECT_EQ(read.refunds.at(16673).invoice, 16671u);
  // Undone refunds are kept apart from undone payments, so `reversed` stays empty here.
  EXPECT_EQ(read.refunds_reversed, (std::map<std::uint64_t, std::uint64_t>{{2, 4}}));
  EXPECT_TRUE(read.reversed.empty());
  EXPECT_EQ(read.next_id(), 6u);
  EXPECT_EQ(payments, (std::vector<std::pair<std::uint64_t, bool>>{{1, false}}));
  EXPECT_EQ(refunds, (std::vector<std::pair<std::uint64_t, bool>>{{2, true}, {3, false}, {5, false}}));
}

TEST_F(Payments, TellsRefundLinesThatDoNotFitThoseBeforeThem) {
  write("refund-reversal id=1 of=2 credit=16673 invoice=16671 date=2026-12-20\n"  // before its refund
        "refund id=2 credit=16673 invoice=16671 date=2026-12-19 amount=50.00\n"
        "reversal id=3 of=2 invoice=16671 date=2026-12-20\n"                      // a refund is no payment
        "refund-reversal id=4 of=2 credit=16674 invoice=16671 date=2026-12-20\n"  // another credit note
        "refund id=5 credit=16673 invoice=16672 date=2026-12-19 amount=1.00\n"    // another invoice
        "refund id=6 credit=16673 invoice=16671 date=2026-12-19 amount=2.00\n"
        "refund-reversal id=7 of=6 credit=16673 invoice=16671 date=2026-12-20\n"
        "refund-reversal id=8 of=6 credit=16673 invoice=16671 date=2026-12-20\n"  // twice
        "payment id=9 invoice=16671 date=2026-12-19 amount=1.00\n"
        "refund-reversal id=10 of=9 credit=16673 invoice=16671 date=2026-12-20\n");  // a payment is no refund
  payments_summary summary = read();
  EXPECT_EQ(summary.problems,
            (std::vector<std::pair<std::size_t, std::string>>{
                {1, "refund-reversal 1 of refund 2, which no line before it holds"},
                {3, "reversal 3 of payment 2, which no line before it holds"},
                {4, "refund-reversal 4 names credit note 16674 of invoice 16671, but refund 2 is of credit note 16673 "
                    "of invoice 16671"},
                {5, "refund 5 names invoice 16672, but the refunds before it of credit note 16673 name invoice 16671"},
                {8, "refund-reversal 8 of refund 6, which refund-reversal 7 reversed already"},
                {10, "refund-reversal 10 of refund 9, which no line before it holds"},
            }));
  EXPECT_EQ(summary.refunded_against(16673), 5000);
  EXPECT_EQ(summary.refunded_for(16671), 5000);
  EXPECT_EQ(summary.refunded_for(16672), 0);
  // Payment 9 keeps its 1.00, as a refund-reversal cannot undo a payment even when the id matches.
  EXPECT_EQ(summary.paid_for(16671), 100);
}

// Ids are never given past the largest there is: the next would wrap round
// to 0, which no line may hold.
TEST_F(Payments, GivesNoIdPastTheLargest) {
  // One below the largest 64-bit value, so exactly one id is left to give.
  write("payment id=18446744073709551614 invoice=16671 date=2026-12-19 amount=1.00\n");
  result<std::uint64_t> last = next_event_id(path(), read());
  ASSERT_TRUE(last.ok()) << last.error();
  EXPECT_EQ(last.value(), std::numeric_limits<std::uint64_t>::max());

  write("payment id=18446744073709551615 invoice=16671 date=2026-12-19 amount=1.00\n");
  result<std::uint64_t> none = next_event_id(path(), read());
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), path() + ": id 18446744073709551615 is the largest there is, so nothing more can be recorded in it");
}

TEST_F(Payments, ALineCutShortIsNotReadAndIsClosedByTheNextAppend) {
  // The second line has no line end, as an append stopped part-way leaves it. Its words look
  // complete, yet the missing line end alone keeps its 20.00 out of the sum.
  write("payment id=1 invoice=16671 date=2026-12-19 amount=50.00\n"
        "payment id=2 invoice=16671 date=2026-12-19 amount=20.00");
  payments_summary summary = read();
  EXPECT_FALSE(summary.ends_with_line_end);
  EXPECT_EQ(summary.paid_for(16671), 5000);
  EXPECT_EQ(summary.lines, 1u);
  // The cut line is not counted in `lines`, but its id 2 is taken, so the next is 3.
  EXPECT_EQ(summary.next_id(), 3u);

  // The kind is not set, and the line expected below shows that a new event is a payment by
  // default.
  payment_event event;
  event.id = summary.next_id();
  event.invoice = 16671;
  event.date = "2026-12-20";
  event.pence = 100;
  ASSERT_EQ(append_payment(path(), summary, event), "");
  // The cut line is closed with the word torn and a line end before the new event is written.
  // Without that, the new event would run on from the cut line's text.
  EXPECT_EQ(test_support::read_file(path()).value_or(""),
            "payment id=1 invoice=16671 date=2026-12-19 amount=50.00\n"
            "payment id=2 invoice=16671 date=2026-12-19 amount=20.00 torn\n"
            "payment id=3 invoice=16671 date=2026-12-20 amount=1.00 %#b8928a35\n");
  payments_summary after = read();
  EXPECT_TRUE(after.ends_with_line_end);
  // A closed line is listed under `torn` by its line number and is not a problem. Its 20.00 stays
  // uncounted, so the sum is 5000 and 100 pence.
  EXPECT_EQ(after.torn, std::vector<std::size_t>{2});
  EXPECT_TRUE(after.problems.empty());
  EXPECT_EQ(after.paid_for(16671), 5100);
  EXPECT_EQ(after.next_id(), 4u);
}

TEST_F(Payments, ReadsNoFurtherThanItIsTold) {
  write("payment id=1 invoice=16671 date=2026-12-19 amount=50.00\n"
        "payment id=2 invoice=16671 date=2026-12-19 amount=20.00\n");
  // An empty visitor is accepted. With a limit of 1, reading stops after the first line, so the
  // second payment's 20.00 is missing from the sum.
  result<payments_summary> summary = read_payments(path(), {}, 1);
  ASSERT_TRUE(summary.ok());
  EXPECT_EQ(summary.value().paid_for(16671), 5000);
  EXPECT_EQ(summary.value().lines, 1u);
}

}  // namespace
}  // namespace qalo::invoice_tool
