/*
 * Pins down which texts count as calendar dates, the exact wording of the refusals, and the day
 * arithmetic in both directions. The refusals are compared as whole strings, so rewording a
 * message in the code means changing it here too. The day counts are checked against fixed numbers
 * as well as by going there and back, since a round trip alone would miss an error shared by both
 * directions.
 */
#include "qalo-invoice/base/iso_date.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

TEST(IsoDate, AcceptsRealCalendarDates) {
  for (const char* date : {"2026-12-18", "2024-02-29", "2000-02-29", "2026-01-31", "2026-04-30", "0001-01-01",
                           "9999-12-31", "2026-12-31"})
    EXPECT_EQ(check_iso_date("issue date", date), "") << date;
}

TEST(IsoDate, RefusesOtherTextsNamingTheField) {
  // The near misses cover the leap rule (1900 is no leap year), month lengths, ranges, separators
  // and width. The last text starts with a full-width digit, which takes three bytes in UTF-8, so
  // it is longer than ten bytes although it shows ten characters.
  for (const char* date : {"2026-02-29", "1900-02-29", "2026-02-30", "2026-04-31", "2026-06-31", "2026-13-01",
                           "2026-00-10", "2026-01-00", "2026-01-32", "0000-01-01", "26-12-18", "2026-1-18",
                           "2026/12/18", "20261218", "2026-12-18 ", " 2026-12-18", "2026-12-1x", "", "２026-12-18"})
    EXPECT_EQ(check_iso_date("due date", date), std::string("due date \"") + date +
                                                    "\" is not a calendar date YYYY-MM-DD")
        << date;
}

TEST(DueDate, MayBeTheIssueDateOrLater) {
  EXPECT_EQ(check_due_date("2026-12-18", "2026-12-18"), "");
  EXPECT_EQ(check_due_date("2026-12-18", "2027-01-17"), "");
  EXPECT_EQ(check_due_date("2024-02-28", "2024-02-29"), "");
}

TEST(DueDate, RefusesADueDateBeforeTheIssueDate) {
  EXPECT_EQ(check_due_date("2026-02-01", "2026-01-31"), "due date 2026-01-31 is before the issue date 2026-02-01");
  EXPECT_EQ(check_due_date("2027-01-01", "2026-12-31"), "due date 2026-12-31 is before the issue date 2027-01-01");
}

TEST(DueDate, ReportsTheIssueDateFirstThenTheDueDate) {
  // Both dates are impossible, yet only the issue date is reported, as the due date is checked
  // once the issue date has passed.
  EXPECT_EQ(check_due_date("2026-02-30", "2026-02-31"),
            "issue date \"2026-02-30\" is not a calendar date YYYY-MM-DD");
  EXPECT_EQ(check_due_date("2026-02-01", "2026-02-31"), "due date \"2026-02-31\" is not a calendar date YYYY-MM-DD");
}

// Across a year's end and the leap days of the Gregorian rules (none in 2100,
// one in 2000), and from the first day to the last.
TEST(DaysBetween, CountsCalendarDays) {
  // The -29 is 31 - 60: counted from 0, 2028-02-01 is day 31 of its year and 2028-03-01 is day 60,
  // after 31 + 29 days.
  const struct {
    const char* from;
    const char* to;
    std::int64_t days;
  } cases[] = {
      {"2026-12-18", "2026-12-18", 0},       {"2026-12-31", "2027-01-01", 1},  {"2028-03-01", "2028-02-01", -29},
      {"2024-02-28", "2024-03-01", 2},       {"2100-02-28", "2100-03-01", 1},  {"2000-02-28", "2000-03-01", 2},
      {"1970-01-01", "2026-12-18", 20805},   {"0001-01-01", "9999-12-31", 3652058},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(days_between(c.from, c.to), c.days) << c.from << " to " << c.to;
    // Counting the days forward lands on the same date, and back again.
    EXPECT_EQ(date_after(c.from, c.days), c.to) << c.from << " + " << c.days;
    EXPECT_EQ(date_after(c.to, -c.days), c.from) << c.to << " - " << c.days;
  }
}

// Every month end, the leap days of a 400-year cycle among them.
TEST(DateAfter, StepsOverEachMonthEnd) {
  // 2001-01-01 is day 730485, exactly five times 146097, so it starts a new 400-year cycle; 366
  // days back from 2400-12-31 is again a 31 December because 2400 is a leap year.
  const struct {
    const char* from;
    std::int64_t days;
    const char* to;
  } cases[] = {
      {"2026-01-31", 1, "2026-02-01"}, {"2026-02-28", 1, "2026-03-01"}, {"2024-02-28", 1, "2024-02-29"},
      {"2000-02-28", 1, "2000-02-29"}, {"1900-02-28", 1, "1900-03-01"}, {"2026-12-18", 30, "2027-01-17"},
      {"2026-12-18", 365, "2027-12-18"}, {"2027-12-31", 1, "2028-01-01"}, {"2000-12-31", 1, "2001-01-01"},
      {"2400-12-31", -366, "2399-12-31"},
  };
  for (const auto& c : cases) EXPECT_EQ(date_after(c.from, c.days), c.to) << c.from << " + " << c.days;
}

TEST(DaysBetween, NoneUnlessBothAreCalendarDates) {
  EXPECT_EQ(days_between("2026-12-18", "30 days"), std::nullopt);
  EXPECT_EQ(days_between("2026-02-30", "2026-12-18"), std::nullopt);
  EXPECT_EQ(days_between("", ""), std::nullopt);
}

TEST(CompactDate, DropsTheDashes) { EXPECT_EQ(compact_date("2026-12-18"), "20261218"); }

}  // namespace
}  // namespace qalo::invoice_tool
