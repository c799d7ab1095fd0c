// Many issuers started at once on one invoice home: 32 `issue` runs and 4
// `batch` runs per round. The home's lock makes them queue, so every number
// is given out once, the counter ends at the count issued, and each outbox
// file holds the invoice of its own number.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "tool_home_check.h"
#include "tool_runner.h"

namespace qalo::faults {
namespace {

using invoice_tool::testing::exists;
using invoice_tool::testing::read_file;
using invoice_tool::testing::run_result;
using invoice_tool::testing::run_tool;
using invoice_tool::testing::temp_dir;
using invoice_tool::testing::tool_process;
using invoice_tool::testing::write_file;

constexpr int issue_runs = 32;
constexpr int batch_runs = 4;
constexpr int batch_lines = 20;
// Rounds are scaled down in the slower sanitizer tree.
constexpr int rounds = QALO_FAULT_SCALE >= 100 ? 4 : 2;

std::string client_of_issue(int round, int run) { return "issue-" + std::to_string(round) + "-" + std::to_string(run); }
std::string client_of_line(int round, int batch, int line) {
  return "batch-" + std::to_string(round) + "-" + std::to_string(batch) + "-" + std::to_string(line);
}

TEST(Concurrency, IssuersAtOnceGiveEveryNumberOnce) {
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    temp_dir home;
    ASSERT_EQ(run_tool(invoice_tool::testing::init_args(home.path())).status, 0);
    std::vector<std::string> files;
    for (int b = 0; b < batch_runs; ++b) {
      std::string text = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n";
      for (int line = 0; line < batch_lines; ++line) {
        text += "2026-12-18\t2027-01-17\t" + client_of_line(round, b, line) + "\tWork\t10\t2\n";
      }
      files.push_back(home.path() + "/batch" + std::to_string(b) + ".tsv");
      write_file(files.back(), text);
    }

    // All started before any is waited for; issue and batch runs interleaved.
    std::vector<std::unique_ptr<tool_process>> runs;
    for (int i = 0; i < issue_runs; ++i) {
      if (i % 8 == 0) {
        runs.push_back(std::make_unique<tool_process>(
            std::vector<std::string>{"batch", "--svg-only", "--home", home.path(), files[static_cast<std::size_t>(i / 8)]}));
      }
      runs.push_back(std::make_unique<tool_process>(std::vector<std::string>{
          "issue", "--svg-only", "--home", home.path(), "--issue-date", "2026-12-18", "--due-date", "2027-01-17",
          "--client-ref", client_of_issue(round, i), "--concept", "Work", "--subtotal", "10", "--vat", "2"}));
    }
    const std::string waiting =
        "qalo-invoice: waiting for another qalo-invoice to finish with " + home.path() + "/invoice\n";
    std::size_t printed = 0;
    for (auto& run : runs) {
      run_result r = run->wait();
      EXPECT_EQ(r.status, 0) << r.err;
      for (std::size_t at = 0; (at = r.out.find('\n', at)) != std::string::npos; ++at) ++printed;
      // A run that queued long says so once, and says nothing else.
      if (r.err.find("issued") == std::string::npos) {
        EXPECT_TRUE(r.err.empty() || r.err == waiting) << r.err;
      }
    }
    const std::uint64_t issued = issue_runs + batch_runs * batch_lines;
    EXPECT_EQ(printed, issued);
    EXPECT_EQ(expect_accounted(home.path()), issued);

    // Each number's SVG shows the client of that number's ledger line.
    ledger_view view = read_ledger_view(home.path());
    ASSERT_EQ(view.invoices.size(), issued);
    for (const auto& [number, client] : view.client) {
      std::string svg = home.path() + "/invoice/outbox/invoice__" + std::to_string(number) + "_2027-01-17.svg";
      std::string content = read_file(svg).value_or("");
      EXPECT_NE(content.find(">" + client + "<"), std::string::npos) << svg << " is not the invoice of " << client;
    }
    run_result check = run_tool({"check", "--home", home.path()});
    EXPECT_EQ(check.status, 0) << check.out;
  }
}

}  // namespace
}  // namespace qalo::faults
