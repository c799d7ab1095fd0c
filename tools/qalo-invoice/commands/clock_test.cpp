// The tool on the machine's clock, as a user runs it: what it calls today
// is the local date of the user's time zone. These tests are labelled
// "clock" and run again with the clock moved, so they hold on any day: they
// compare what the tool says with itself, never with a day of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "home_fixture.h"
#include "qalo-invoice/base/iso_date.h"

namespace qalo::invoice_tool::testing {
namespace {

// POSIX rules, so that no zone files need be installed: twelve hours behind
// UTC and fourteen ahead, so the two local dates are always one or two
// days apart.
const std::string far_west = "TZ=WEST12";
const std::string far_east = "TZ=EAST-14";

class Clock : public invoice_home {
 protected:
  // Issues an invoice dated today, due +30, on the machine's clock in
  // `zone`; its issue and due date as list gives them.
  std::vector<std::string> issue_today(const std::string& zone) {
    run_result r = run_tool({"issue", "--home", home(), "--svg-only", "--client-ref", "Smith & Sons", "--concept",
                             "Survey", "--subtotal", "100", "--vat", "20", "--due-date", "+30"},
                            {machine_clock, zone});
    EXPECT_EQ(r.status, 0) << r.err;
    return last_row(zone);
  }
  // The last invoice's cells, as list gives them on the machine's clock.
  std::vector<std::string> last_row(const std::string& zone) const {
    run_result r = run_tool({"list", "--home", home(), "--format", "tsv"}, {machine_clock, zone});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> rows = lines_of(r.out);
    std::vector<std::string> cells = tab_cells(rows.back());
    return cells;
  }
};

TEST_F(Clock, TodayIsTheLocalDateOfTheUsersTimeZone) {
  const std::vector<std::string> west = issue_today(far_west);
  const std::vector<std::string> east = issue_today(far_east);
  ASSERT_GE(west.size(), 11u);
  ASSERT_GE(east.size(), 11u);
  EXPECT_EQ(check_iso_date("issue date", west[1]), "");
  EXPECT_EQ(days_between(west[1], west[2]), std::optional<std::int64_t>(30));
  EXPECT_EQ(days_between(east[1], east[2]), std::optional<std::int64_t>(30));
  // Twenty-six hours apart: the same instant is one calendar day apart for
  // 22 hours of each day and two for the other two (and a run that spans a
  // midnight moves both by at most one more day, which these bounds allow).
  const std::optional<std::int64_t> apart = days_between(west[1], east[1]);
  ASSERT_TRUE(apart.has_value());
  EXPECT_GE(*apart, 1);
  EXPECT_LE(*apart, 3);
  // Due in 30 days from today, so not overdue today.
  EXPECT_EQ(east.back(), "open");
}

TEST_F(Clock, PaymentsAreDatedTodayAndRefusedAfterIt) {
  const std::vector<std::string> issued = issue_today(far_east);
  ASSERT_GE(issued.size(), 2u);
  const std::string issue_date = issued[1];
  run_result later = run_tool({"paid", "16671", "--home", home(), "--date", "9999-12-31"}, {machine_clock, far_east});
  EXPECT_EQ(later.status, 2);
  // "... is after today (YYYY-MM-DD)": the day the refusal names.
  const std::string::size_type open = later.err.find("after today (");
  ASSERT_NE(open, std::string::npos) << later.err;
  const std::string refused_today = later.err.substr(open + 13, 10);
  run_result paid = run_tool({"paid", "16671", "--home", home()}, {machine_clock, far_east});
  ASSERT_EQ(paid.status, 0) << paid.err;
  const std::string payments = read_file(invoice_dir() + "/payments").value_or("");
  const std::string::size_type at = payments.find(" date=");
  ASSERT_NE(at, std::string::npos) << payments;
  const std::string paid_on = payments.substr(at + 6, 10);
  // The same local day throughout, unless a midnight fell between the runs.
  for (const std::string& day : {refused_today, paid_on}) {
    const std::optional<std::int64_t> after = days_between(issue_date, day);
    ASSERT_TRUE(after.has_value()) << day;
    EXPECT_GE(*after, 0) << day;
    EXPECT_LE(*after, 1) << day;
  }
  EXPECT_EQ(last_row(far_east).back(), "paid");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
