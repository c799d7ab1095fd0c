#include "qalo-invoice/home/payments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qalo/test_support/files.h"
#include "qalo/test_support/temp_dir.h"

namespace qalo::invoice_tool {
namespace {

TEST(PaymentLine, WritesEachKindAndReadsItBack) {
  payment_event paid;
  paid.id = 3;
  paid.invoice = 16672;
  paid.date = "2026-12-19";
  paid.pence = 12000;
  paid.ref = "BACS 12%";
  payment_event reversal;
  reversal.what = payment_event::kind::reversal;
  reversal.id = 4;
  reversal.of = 3;
  reversal.invoice = 16672;
  reversal.date = "2026-12-20";
  const std::string paid_line = payment_line(paid);
  EXPECT_EQ(paid_line, "payment id=3 invoice=16672 date=2026-12-19 amount=120.00 ref=BACS%2012%25\n");
  EXPECT_EQ(payment_line(reversal), "reversal id=4 of=3 invoice=16672 date=2026-12-20\n");
  payment_event read;
  ASSERT_EQ(parse_payment_line(paid_line.substr(0, paid_line.size() - 1), read), "");
  EXPECT_EQ(read.id, 3u);
  EXPECT_EQ(read.invoice, 16672u);
  EXPECT_EQ(read.date, "2026-12-19");
  EXPECT_EQ(read.pence, 12000);
  EXPECT_EQ(read.ref, "BACS 12%");
  paid.ref.clear();
  EXPECT_EQ(payment_line(paid), "payment id=3 invoice=16672 date=2026-12-19 amount=120.00\n");
}

TEST(PaymentLine, TellsWhyADamagedLineIsNotRead) {
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"", "not a payment or reversal line"},
      {"refund id=1 invoice=1 date=2026-12-19", "not a payment or reversal line"},
      {"payment id=1 invoice=1 date=2026-12-19", "missing amount="},
      {"payment id=1 invoice=1 amount=1.00", "missing date="},
      {"reversal id=2 invoice=1 date=2026-12-19", "missing of="},
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.00 amount=2.00", "key given twice: amount=2.00"},
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.00 of=3", "unknown key: of=3"},
      {"reversal id=2 of=1 invoice=1 date=2026-12-19 amount=1.00", "unknown key: amount=1.00"},
      {"payment id=1 invoice=1 date=2026-12-19 amount=1.00 note", "unknown key: note"},
      {"payment id=1  invoice=1 date=2026-12-19 amount=1.00", "unknown key: "},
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
    payment_event event;
    EXPECT_EQ(parse_payment_line(c.line, event), c.reason) << c.line;
  }
}

class Payments : public ::testing::Test {
 protected:
  std::string path() const { return dir_.path() + "/payments"; }
  void write(const std::string& text) { ASSERT_TRUE(test_support::write_file(path(), text)); }
  payments_summary read() {
    result<payments_summary> summary = read_payments(path());
    EXPECT_TRUE(summary.ok()) << summary.error();
    return summary.ok() ? summary.value() : payments_summary{};
  }

 private:
  test_support::temp_dir dir_;
};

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
  EXPECT_EQ(summary.value().paid_for(16671), 2005);
  EXPECT_EQ(summary.value().paid_for(16672), 1000);
  // Named by a payment, reversed or not.
  EXPECT_EQ(summary.value().paid.count(16673), 1u);
  EXPECT_EQ(summary.value().paid_for(16673), 0);
  EXPECT_EQ(summary.value().paid_for(99999), 0);
  EXPECT_TRUE(summary.value().problems.empty());
  EXPECT_EQ(summary.value().next_id(), 7u);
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
  EXPECT_EQ(summary.problems,
            (std::vector<std::pair<std::size_t, std::string>>{
                {1, "reversal 1 of payment 2, which no line before it holds"},
                {3, "id 2 is not above the id before it (2)"},
                {4, "reversal 3 names invoice 16672, but payment 2 is of invoice 16671"},
                {7, "reversal 6 of payment 4, which reversal 5 reversed already"},
                {8, "unknown key: dat"},
            }));
  EXPECT_EQ(summary.paid_for(16671), 5000);
  EXPECT_EQ(summary.next_id(), 10u);
}

TEST_F(Payments, ALineCutShortIsNotReadAndIsClosedByTheNextAppend) {
  write("payment id=1 invoice=16671 date=2026-12-19 amount=50.00\n"
        "payment id=2 invoice=16671 date=2026-12-19 amount=20.00");
  payments_summary summary = read();
  EXPECT_FALSE(summary.ends_with_line_end);
  EXPECT_EQ(summary.paid_for(16671), 5000);
  EXPECT_EQ(summary.lines, 1u);
  EXPECT_EQ(summary.next_id(), 3u);

  payment_event event;
  event.id = summary.next_id();
  event.invoice = 16671;
  event.date = "2026-12-20";
  event.pence = 100;
  ASSERT_EQ(append_payment(path(), summary, event), "");
  EXPECT_EQ(test_support::read_file(path()).value_or(""),
            "payment id=1 invoice=16671 date=2026-12-19 amount=50.00\n"
            "payment id=2 invoice=16671 date=2026-12-19 amount=20.00 torn\n"
            "payment id=3 invoice=16671 date=2026-12-20 amount=1.00\n");
  payments_summary after = read();
  EXPECT_TRUE(after.ends_with_line_end);
  EXPECT_EQ(after.torn, std::vector<std::size_t>{2});
  EXPECT_TRUE(after.problems.empty());
  EXPECT_EQ(after.paid_for(16671), 5100);
  EXPECT_EQ(after.next_id(), 4u);
}

TEST_F(Payments, ReadsNoFurtherThanItIsTold) {
  write("payment id=1 invoice=16671 date=2026-12-19 amount=50.00\n"
        "payment id=2 invoice=16671 date=2026-12-19 amount=20.00\n");
  result<payments_summary> summary = read_payments(path(), {}, 1);
  ASSERT_TRUE(summary.ok());
  EXPECT_EQ(summary.value().paid_for(16671), 5000);
  EXPECT_EQ(summary.value().lines, 1u);
}

}  // namespace
}  // namespace qalo::invoice_tool
