// Payments recorded by many `paid` runs at once on one home, and by runs
// killed with SIGKILL at random moments. The home's lock makes them queue:
// every payment is recorded once with an id of its own, no invoice is paid
// past its total, the payments file always reads (at most its last line cut
// short, which check reports and --repair closes), and check is consistent.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "qalo-invoice/home/payments.h"
#include "tool_home_check.h"
#include "tool_runner.h"

namespace qalo::faults {
namespace {

using invoice_tool::payment_event;
using invoice_tool::payments_summary;
using invoice_tool::testing::run_result;
using invoice_tool::testing::run_tool;
using invoice_tool::testing::temp_dir;
using invoice_tool::testing::tool_process;

const std::string today = "QALO_INVOICE_TODAY=2026-12-20";
constexpr std::uint64_t first_invoice = 16671;

// A home with `count` invoices of 120.00 each.
void make_home(const std::string& home, int count) {
  ASSERT_EQ(run_tool(invoice_tool::testing::init_args(home)).status, 0);
  for (int i = 0; i < count; ++i) {
    run_result r = run_tool({"issue", "--svg-only", "--home", home, "--issue-date", "2026-12-18", "--due-date",
                             "2027-01-17", "--client-ref", "Client", "--concept", "Work", "--subtotal", "100", "--vat",
                             "20"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
}

std::vector<std::string> paid_args(const std::string& home, std::uint64_t invoice, const std::string& amount,
                                   const std::string& ref) {
  return {"paid", std::to_string(invoice), "--home", home, "--amount", amount, "--ref", ref};
}

// The payments file read with the tool's own reader: no line damaged or
// out of place; the reference of each payment, with how often it is there.
struct payments_view {
  payments_summary summary;
  std::map<std::string, int> refs;
  std::set<std::uint64_t> ids;
};

payments_view read_view(const std::string& home) {
  payments_view view;
  auto read = invoice_tool::read_payments(home + "/invoice/payments",
                                          [&view](std::size_t, const payment_event& payment, bool) {
                                            ++view.refs[payment.ref];
                                            EXPECT_TRUE(view.ids.insert(payment.id).second) << "id " << payment.id;
                                          });
  EXPECT_TRUE(read.ok()) << read.error();
  if (!read.ok()) return view;
  view.summary = read.value();
  for (const auto& [line, problem] : view.summary.problems) ADD_FAILURE() << "payments line " << line << ": " << problem;
  return view;
}

TEST(PaymentsAtOnce, EveryPaymentIsRecordedOnceAndNoInvoiceIsPaidPastItsTotal) {
  constexpr int invoices = 4;
  constexpr int per_invoice = 9;  // of 15.00: the ninth finds the invoice paid in full
  temp_dir home;
  make_home(home.path(), invoices);
  std::vector<std::unique_ptr<tool_process>> runs;
  for (int i = 0; i < invoices * per_invoice; ++i) {
    runs.push_back(std::make_unique<tool_process>(
        paid_args(home.path(), first_invoice + i % invoices, "15", "run-" + std::to_string(i)), std::vector{today}));
  }
  std::map<std::uint64_t, std::multiset<std::string>> owed_told;  // invoice -> what was left owed, as told
  std::set<std::string> recorded;
  int refused = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    run_result r = runs[i]->wait();
    const std::uint64_t invoice = first_invoice + i % invoices;
    if (r.status == 1) {
      EXPECT_NE(r.err.find("qalo-invoice: invoice " + std::to_string(invoice) + ": paid in full already\n"),
                std::string::npos)
          << r.err;
      ++refused;
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    recorded.insert("run-" + std::to_string(i));
    const std::string told = " invoice " + std::to_string(invoice) + " paid 15.00 on 2026-12-20; ";
    const std::size_t at = r.out.find(told);
    ASSERT_NE(at, std::string::npos) << r.out;
    owed_told[invoice].insert(r.out.substr(at + told.size()));
  }
  EXPECT_EQ(refused, invoices);
  // Each run saw what the one before it left.
  const std::multiset<std::string> steps = {"105.00 owed\n", "90.00 owed\n", "75.00 owed\n", "60.00 owed\n",
                                            "45.00 owed\n",  "30.00 owed\n", "15.00 owed\n", "nothing owed\n"};
  for (std::uint64_t n = first_invoice; n < first_invoice + invoices; ++n) EXPECT_EQ(owed_told[n], steps) << n;

  payments_view view = read_view(home.path());
  EXPECT_EQ(view.ids.size(), recorded.size());
  EXPECT_EQ(*view.ids.rbegin(), recorded.size()) << "ids given in order from 1";
  for (const std::string& ref : recorded) EXPECT_EQ(view.refs[ref], 1) << ref;
  EXPECT_EQ(view.refs.size(), recorded.size());
  for (std::uint64_t n = first_invoice; n < first_invoice + invoices; ++n) EXPECT_EQ(view.summary.paid_for(n), 12000);
  run_result check = run_tool({"check", "--home", home.path()});
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST(PaymentsKilled, TheFileAlwaysReadsAndNothingIsPaidTwice) {
  constexpr int invoices = 3;
  constexpr int runs_per_round = 6;
  const int rounds = scaled(25);
  temp_dir home;
  make_home(home.path(), invoices);
  std::mt19937 random(20261220u);
  std::uniform_int_distribution<int> delay_us(0, 12000);
  std::set<std::string> recorded, killed;
  int run = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<tool_process>> runs;
    std::vector<std::string> refs;
    for (int i = 0; i < runs_per_round; ++i, ++run) {
      refs.push_back("run-" + std::to_string(run));
      runs.push_back(std::make_unique<tool_process>(
          paid_args(home.path(), first_invoice + run % invoices, "0.01", refs.back()), std::vector{today}));
    }
    // Half of them, picked at random, are killed at a random moment.
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    std::vector<bool> kill(runs_per_round);
    for (int i = 0; i < runs_per_round; ++i) kill[static_cast<std::size_t>(i)] = random() % 2 == 0;
    for (int i = 0; i < runs_per_round; ++i) {
      if (kill[static_cast<std::size_t>(i)]) runs[static_cast<std::size_t>(i)]->send(SIGKILL);
    }
    for (int i = 0; i < runs_per_round; ++i) {
      run_result r = runs[static_cast<std::size_t>(i)]->wait();
      const std::string& ref = refs[static_cast<std::size_t>(i)];
      if (r.status == 0) {
        recorded.insert(ref);
      } else {
        EXPECT_EQ(r.signal, SIGKILL) << r.status << " " << r.err;
        killed.insert(ref);
      }
    }
    payments_view view = read_view(home.path());
    // A killed run recorded its payment or not; one that finished did once.
    for (const std::string& ref : recorded) EXPECT_EQ(view.refs[ref], 1) << ref;
    for (const auto& [ref, count] : view.refs) {
      EXPECT_EQ(count, 1) << ref;
      EXPECT_TRUE(recorded.count(ref) + killed.count(ref) == 1) << ref;
    }
    if (!view.summary.ends_with_line_end) {
      run_result check = run_tool({"check", "--home", home.path()});
      EXPECT_NE(check.out.find("the last line has no line end"), std::string::npos) << check.out;
    }
    expect_consistent_after_repair(home.path());
  }
  payments_view view = read_view(home.path());
  std::int64_t paid = 0;
  for (std::uint64_t n = first_invoice; n < first_invoice + invoices; ++n) paid += view.summary.paid_for(n);
  EXPECT_EQ(paid, static_cast<std::int64_t>(view.refs.size()));
  EXPECT_GE(view.refs.size(), recorded.size());
  // Both ends were met: runs killed before they finished, and runs that did.
  EXPECT_FALSE(killed.empty());
  EXPECT_FALSE(recorded.empty());
}

}  // namespace
}  // namespace qalo::faults
