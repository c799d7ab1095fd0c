// Credit notes of invoices paid, and the refunds that pay the money back:
// step by step through each cycle, and 8 `paid` and 8 `credit` runs of one
// invoice started at once. After every step check finds the home
// consistent, and what owed, list and the books (the export, balanced by
// hledger) say each client owes agree to the penny.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qalo-invoice/input/money.h"
#include "tool_home_check.h"
#include "tool_runner.h"

namespace qalo::faults {
namespace {

using invoice_tool::testing::run_program;
using invoice_tool::testing::run_result;
using invoice_tool::testing::run_tool;
using invoice_tool::testing::temp_dir;
using invoice_tool::testing::tool_process;
using invoice_tool::testing::write_file;

using pence_by_client = std::map<std::string, std::int64_t>;

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts;
}

std::int64_t pence_of(const std::string& text) {
  invoice_tool::result<std::int64_t> pence = invoice_tool::parse_pence(text);
  EXPECT_TRUE(pence.ok()) << "'" << text << "'";
  return pence.ok() ? pence.value() : 0;
}

// `sums` without the clients whose balance is nothing.
pence_by_client owing(pence_by_client sums) {
  for (auto it = sums.begin(); it != sums.end();) it = it->second == 0 ? sums.erase(it) : std::next(it);
  return sums;
}

// Runs the tool with --home `home` after the command's name.
run_result in_home(const std::string& home, std::vector<std::string> args) {
  args.insert(args.begin() + 1, {"--home", home});
  return run_tool(args);
}

// The owed and state cells of invoice `number` in list's TSV.
std::string listed(const std::string& home, std::uint64_t number) {
  for (const std::string& row : split(in_home(home, {"list", "--format", "tsv"}).out, '\n')) {
    std::vector<std::string> cells = split(row, '\t');
    if (cells.size() == 11 && cells[0] == std::to_string(number)) return cells[9] + " " + cells[10];
  }
  return "<not listed>";
}

// Check finds the home consistent, and owed (its rows and its total), list
// (the owed of each invoice, by client) and hledger's balance of each
// client's receivable in the export agree.
void expect_books_agree(const std::string& home) {
  run_result check = in_home(home, {"check"});
  EXPECT_EQ(check.status, 0) << check.out;

  run_result owed = in_home(home, {"owed", "--format", "tsv"});
  ASSERT_EQ(owed.status, 0) << owed.err;
  pence_by_client by_owed;
  std::int64_t owed_sum = 0;
  std::vector<std::string> rows = split(owed.out, '\n');
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::vector<std::string> cells = split(rows[i], '\t');
    ASSERT_EQ(cells.size(), 7u) << rows[i];
    by_owed[cells[0]] = pence_of(cells[6]);
    owed_sum += by_owed[cells[0]];
  }
  const std::vector<std::string> table = split(in_home(home, {"owed"}).out, '\n');
  ASSERT_FALSE(table.empty());
  const std::string& last = table.back();
  EXPECT_EQ(last.rfind("total", 0) == 0 ? pence_of(last.substr(last.rfind(' ') + 1)) : 0, owed_sum) << last;

  pence_by_client by_list;
  for (const std::string& row : split(in_home(home, {"list", "--format", "tsv"}).out, '\n')) {
    std::vector<std::string> cells = split(row, '\t');
    if (cells.size() == 11 && cells[0] != "number" && !cells[9].empty()) by_list[cells[3]] += pence_of(cells[9]);
  }

  run_result exported = in_home(home, {"export"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string journal = home + "/books.journal";
  write_file(journal, exported.out);
  run_result balance = run_program(
      {"hledger", "-f", journal, "balance", "--flat", "--no-total", "--empty", "-O", "csv", "^Assets:Receivable:"});
  ASSERT_EQ(balance.status, 0) << balance.err;
  pence_by_client by_books;
  const std::string account = "\"Assets:Receivable:";
  const std::string pound = "\xC2\xA3";
  for (const std::string& row : split(balance.out, '\n')) {
    if (row.rfind(account, 0) != 0) continue;
    const std::size_t split_at = row.find("\",\"");
    ASSERT_NE(split_at, std::string::npos) << row;
    std::string amount = row.substr(split_at + 3, row.size() - split_at - 4);
    if (amount.rfind(pound, 0) == 0) amount.erase(0, pound.size());
    by_books[row.substr(account.size(), split_at - account.size())] = pence_of(amount);
  }
  EXPECT_EQ(owing(by_owed), owing(by_books)) << exported.out;
  EXPECT_EQ(owing(by_list), owing(by_books)) << exported.out;
}

// A home with invoice 16671 of Smith, 4 x 25.00 of Work at 20% (120.00),
// due 2026-12-31, and 16672 of Jones, 2 x 25.00 (60.00), overdue since
// 2026-12-10.
class Refunds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run_tool(invoice_tool::testing::init_args(home())).status, 0);
    issue("Smith", "4", "2026-12-31");
    issue("Jones", "2", "2026-12-10");
  }
  const std::string& home() const { return dir_.path(); }

 private:
  void issue(const std::string& client, const std::string& qty, const std::string& due) {
    run_result r = run_tool({"issue", "--svg-only", "--home", home(), "--issue-date", "2026-12-01", "--due-date", due,
                             "--client-ref", client, "--item", "Work", "--qty", qty, "--price", "25", "--vat-rate",
                             "20"});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  temp_dir dir_;
};

// One run of a cycle, and what list then says of invoice 16671.
struct cycle_step {
  std::vector<std::string> args;
  int status;
  const char* listed;  // its owed and state
};

struct cycle_case {
  const char* name;
  std::vector<cycle_step> steps;
};

const std::vector<std::string> credit_whole = {"credit", "16671", "--reason", "Job cancelled", "--svg-only"};
const std::vector<std::string> credit_one = {"credit",   "16671",    "--reason", "One day less", "--item",
                                             "Work",     "--qty",    "1",        "--price",      "25",
                                             "--vat-rate", "20",     "--svg-only"};
const std::vector<std::string> credit_rest = {"credit", "16671", "--reason", "Rest cancelled", "--svg-only"};

// The credit notes take the numbers from 16673.
const cycle_case cycle_cases[] = {
    {"paid_then_credited",
     {{{"paid", "16671", "--date", "2026-12-02"}, 0, "0.00 paid"},
      {credit_whole, 0, "-120.00 refund due"},
      {{"paid", "16671"}, 1, "-120.00 refund due"},
      {{"refund", "16673"}, 0, "0.00 credited"},
      {{"refund", "16673"}, 1, "0.00 credited"}}},
    {"part_paid_then_credited",
     {{{"paid", "16671", "--amount", "50"}, 0, "70.00 part-paid"},
      {credit_whole, 0, "-50.00 refund due"},
      {{"refund", "16673", "--amount", "20"}, 0, "-30.00 refund due"},
      {{"refund", "16673", "--amount", "30.01"}, 1, "-30.00 refund due"},
      {{"refund", "16673"}, 0, "0.00 credited"}}},
    {"credited_then_paid",
     {{credit_whole, 0, "0.00 credited"},
      {{"paid", "16671"}, 1, "0.00 credited"},
      {{"refund", "16673"}, 1, "0.00 credited"}}},
    {"credited_in_part_then_paid",
     {{credit_one, 0, "90.00 open"},
      {{"paid", "16671"}, 0, "0.00 paid"},
      {{"refund", "16673"}, 1, "0.00 paid"}}},
    {"paid_then_credited_in_part_twice",
     {{{"paid", "16671"}, 0, "0.00 paid"},
      {credit_one, 0, "-30.00 refund due"},
      {credit_rest, 0, "-120.00 refund due"},
      {{"refund", "16673", "--amount", "30.01"}, 1, "-120.00 refund due"},
      {{"refund", "16673"}, 0, "-90.00 refund due"},
      {{"refund", "16674"}, 0, "0.00 credited"}}},
    {"refund_reversed",
     {{{"paid", "16671"}, 0, "0.00 paid"},
      {credit_whole, 0, "-120.00 refund due"},
      {{"refund", "16673", "--amount", "100"}, 0, "-20.00 refund due"},
      {{"unrefund", "16673", "--refund", "2"}, 0, "-120.00 refund due"},
      {{"unrefund", "16673", "--refund", "2"}, 1, "-120.00 refund due"},
      {{"refund", "16673"}, 0, "0.00 credited"}}},
    // The money went back, then the payment bounced: it is owed again.
    {"refunded_then_payment_reversed",
     {{{"paid", "16671"}, 0, "0.00 paid"},
      {credit_whole, 0, "-120.00 refund due"},
      {{"refund", "16673"}, 0, "0.00 credited"},
      {{"unpaid", "16671", "--payment", "1"}, 0, "120.00 open"},
      {{"paid", "16671"}, 0, "0.00 credited"}}},
};

void PrintTo(const cycle_case& c, std::ostream* out) { *out << c.name; }

class RefundCycle : public Refunds, public ::testing::WithParamInterface<cycle_case> {};

TEST_P(RefundCycle, CheckIsConsistentAndTheBooksAgreeAtEveryStep) {
  expect_books_agree(home());
  for (const cycle_step& step : GetParam().steps) {
    std::string shown;
    for (const std::string& arg : step.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    run_result r = in_home(home(), step.args);
    EXPECT_EQ(r.status, step.status) << r.err;
    EXPECT_EQ(listed(home(), 16671), step.listed);
    expect_books_agree(home());
  }
}

INSTANTIATE_TEST_SUITE_P(Cycles, RefundCycle, ::testing::ValuesIn(cycle_cases),
                         [](const ::testing::TestParamInfo<cycle_case>& info) { return std::string(info.param.name); });

// 8 payments of 15.00 and 8 credit notes of 15.00 of one invoice of 120.00,
// all started at once: the credit notes all go through, and the payments
// that come before them leave that much due back, which refunds then pay.
TEST(RefundsAtOnce, PaymentsAndCreditNotesOfOneInvoice) {
  constexpr int each = 8;
  const int rounds = scaled(10);
  int rounds_with_refunds = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    temp_dir dir;
    const std::string home = dir.path();
    ASSERT_EQ(run_tool(invoice_tool::testing::init_args(home)).status, 0);
    ASSERT_EQ(in_home(home, {"issue", "--svg-only", "--issue-date", "2026-12-01", "--due-date", "2026-12-31",
                             "--client-ref", "Smith", "--item", "Work", "--qty", "8", "--price", "12.50", "--vat-rate",
                             "20"})
                  .status,
              0);
    std::vector<std::unique_ptr<tool_process>> runs;
    for (int i = 0; i < each; ++i) {
      runs.push_back(std::make_unique<tool_process>(std::vector<std::string>{
          "paid", "16671", "--home", home, "--amount", "15", "--ref", "run-" + std::to_string(i)}));
      runs.push_back(std::make_unique<tool_process>(
          std::vector<std::string>{"credit", "16671", "--home", home, "--reason", "Returned", "--item", "Work", "--qty",
                                   "1", "--price", "12.50", "--vat-rate", "20", "--svg-only"}));
    }
    int paid = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      run_result r = runs[i]->wait();
      if (i % 2 == 1) {
        EXPECT_EQ(r.status, 0) << r.err;
      } else if (r.status == 0) {
        ++paid;
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.find("qalo-invoice: invoice 16671: paid in full already\n") != std::string::npos ||
                    r.err.find("qalo-invoice: invoice 16671: credited in full, so nothing is owed\n") !=
                        std::string::npos)
            << r.err;
      }
    }
    if (paid > 0) ++rounds_with_refunds;
    EXPECT_EQ(listed(home, 16671), paid == 0 ? "0.00 credited" : invoice_tool::pence_text(-1500 * paid) + " refund due");
    expect_books_agree(home);
    // Each credit note pays back its 15.00 while any is due.
    for (int note = 0; note < each; ++note) {
      run_result r = in_home(home, {"refund", std::to_string(16672 + note)});
      EXPECT_EQ(r.status, note < paid ? 0 : 1) << r.err;
    }
    EXPECT_EQ(listed(home, 16671), "0.00 credited");
    expect_books_agree(home);
  }
  ::testing::Test::RecordProperty("rounds_with_money_due_back", rounds_with_refunds);
}

}  // namespace
}  // namespace qalo::faults
