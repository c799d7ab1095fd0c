/*
 * Checks local_date() at instants close to midnight, where the time zone decides the day. Each
 * case sets TZ through a time_zone guard, calls local_date() with a fixed instant and compares the
 * text. The guard ends with the loop's turn, so no case sees the zone of the one before.
 */
#include "qalo-invoice/input/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace qalo::invoice_tool {
namespace {

// Sets TZ for one case and puts back what it was.
class time_zone {
 public:
  explicit time_zone(const char* zone) {
    // Copied into a string, because the setenv() below may invalidate the pointer getenv() gave.
    if (const char* was = std::getenv("TZ")) was_ = was;
    ::setenv("TZ", zone, 1);
  }
  ~time_zone() {
    if (was_) {
      ::setenv("TZ", was_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    // Makes the C library take up the restored TZ at once, not at its next reading.
    tzset();
  }
  // A copy would restore TZ a second time when destroyed.
  time_zone(const time_zone&) = delete;
  time_zone& operator=(const time_zone&) = delete;

 private:
  std::optional<std::string> was_;
};

// The zones are POSIX rules, so no zone files need be installed.
TEST(LocalDate, IsTheDateOfTheUsersTimeZoneNearMidnight) {
  struct date_case {
    const char* name;
    std::time_t now;
    const char* zone;
    const char* date;
  };
  // POSIX offsets count west of UTC as positive: "NZDT-13" is 13 hours ahead, so 23:30 on 4
  // January becomes 12:30 on the 5th.
  const date_case cases[] = {
      {"23:30 UTC in UTC", 1799105400, "UTC0", "2027-01-04"},
      {"23:30 UTC is the next morning in Auckland", 1799105400, "NZDT-13", "2027-01-05"},
      {"23:30 UTC is still the evening in Honolulu", 1799105400, "HST10", "2027-01-04"},
      {"00:30 UTC is the evening before in New York", 1799109000, "EST5", "2027-01-04"},
      {"00:30 UTC in UTC", 1799109000, "UTC0", "2027-01-05"},
      {"a summer night in the UK: 23:30 UTC is past midnight", 1814398200, "GMT0BST,M3.5.0/1,M10.5.0", "2027-07-01"},
      {"a winter night in the UK: 23:30 UTC is still the year's last day", 1830295800, "GMT0BST,M3.5.0/1,M10.5.0",
       "2027-12-31"},
      {"the last second of a leap day in Paris", 1835477999, "CET-1", "2028-02-29"},
      {"and the next one", 1835478000, "CET-1", "2028-03-01"},
      {"the first second past 32-bit time", 2147483648, "UTC0", "2038-01-19"},
      {"a leap day after 2038", 2214129600, "UTC0", "2040-02-29"},
  };
  for (const date_case& c : cases) {
    SCOPED_TRACE(c.name);
    time_zone zone(c.zone);
    EXPECT_EQ(local_date(c.now), c.date);
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
