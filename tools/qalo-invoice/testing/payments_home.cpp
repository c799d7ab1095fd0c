/*
 * Issues two invoices through the tool itself, then lets tests run payment commands as a sequence
 * on that home. The runs share one payments file, so each is checked against all that the earlier
 * ones appended.
 */
#include "payments_home.h"

namespace qalo::invoice_tool::testing {

void payments_home::SetUp() {
  invoice_home::SetUp();
  for (const auto& [subtotal, vat] : {std::pair{"100", "20"}, std::pair{"10", "2"}}) {
    std::vector<std::string> args = with_value(with_value(sample_issue(), "--subtotal", subtotal), "--vat", vat);
    args.push_back("--svg-only");
    ASSERT_EQ(run_tool(args).status, 0);
  }
}

run_result payments_home::run(std::vector<std::string> args) const {
  args.insert(args.begin() + 1, {"--home", home()});
  // On the runner's fixed day, 2026-12-20.
  return run_tool(args);
}

// `expected` starts as the file's text at the call and grows by each run's `written`. The checks
// do not stop the loop, so one wrong append also shows up in the runs after it.
void payments_home::expect_runs(const std::vector<payment_run>& runs) const {
  std::string expected = payments();
  for (const payment_run& r : runs) {
    std::string shown;
    for (const std::string& arg : r.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    run_result result = run(r.args);
    EXPECT_EQ(result.status, r.status);
    EXPECT_EQ(result.out, r.out);
    std::string err;
    for (const std::string& line : lines_of(r.err)) {
      err += (line.rfind("Try ", 0) == 0 ? "" : "qalo-invoice: ") + line + "\n";
    }
    EXPECT_EQ(result.err, err);
    // "<missing>" stands for a file not there yet, so the first line written starts from an empty
    // text.
    if (!r.written.empty()) expected = (expected == "<missing>" ? "" : expected) + r.written;
    // Each line read back by check below is what its check word covers.
    EXPECT_EQ(without_check_words(payments()), without_check_words(expected));
    run_result check = run_tool({"check", "--home", home()});
    EXPECT_EQ(check.status, 0) << check.out;
  }
}

}  // namespace qalo::invoice_tool::testing
