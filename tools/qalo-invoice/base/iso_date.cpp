/*
 * Checks ISO dates and counts with them by turning a date into a day number and back.
 * check_iso_date() is the gate: day_number() ignores whether its digits could be read, so a text
 * must pass the check before it gets there. days_between() runs that check itself, while
 * date_after() leaves it to its caller.
 */
#include "qalo-invoice/base/iso_date.h"

#include <algorithm>
#include <cstdio>

namespace qalo::invoice_tool {
namespace {

// Stops at the first non-digit, leaving in value what came before it, and does not test the
// length, so from + count must lie within text.
bool digits(std::string_view text, std::size_t from, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

int days_in_month(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// The day's number counted from 0001-01-01, of a date that checks.
std::int64_t day_number(std::string_view text) {
  int year = 0, month = 0, day = 0;
  digits(text, 0, 4, year);
  digits(text, 5, 2, month);
  digits(text, 8, 2, day);
  // The whole years before this one, whose leap days are every 4th less every 100th plus every
  // 400th: for 1970-01-01, 1969 * 365 + 492 - 19 + 4 = 719162.
  const std::int64_t before = year - 1;
  std::int64_t days = before * 365 + before / 4 - before / 100 + before / 400;
  for (int m = 1; m < month; ++m) days += days_in_month(year, m);
  return days + day - 1;
}

// The date of a day's number counted from 0001-01-01, the inverse of
// day_number(): whole 400-year cycles, then centuries, 4-year cycles, years.
std::string date_of_day(std::int64_t number) {
  constexpr std::int64_t cycle400 = 146097, century = 36524, cycle4 = 1461, year_days = 365;
  std::int64_t year = 1 + 400 * (number / cycle400);
  std::int64_t rest = number % cycle400;
  // The last day of a 400-year cycle has rest 146096, which is exactly 4 * 36524; without the cap
  // at 3, 2000-12-31 would come out as 2001-01-01. The cap on years below does the same for day
  // 1460 of a 4-year cycle.
  std::int64_t centuries = std::min<std::int64_t>(rest / century, 3);
  year += 100 * centuries;
  rest -= centuries * century;
  year += 4 * (rest / cycle4);
  rest %= cycle4;
  std::int64_t years = std::min<std::int64_t>(rest / year_days, 3);
  year += years;
  rest -= years * year_days;
  int month = 1;
  while (rest >= days_in_month(static_cast<int>(year), month)) rest -= days_in_month(static_cast<int>(year), month++);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(year), month, static_cast<int>(rest + 1));
  return text;
}

}  // namespace

std::string check_iso_date(std::string_view field, std::string_view text) {
  int year = 0, month = 0, day = 0;
  // The order matters: the length is tested before any character is indexed, and the month's range
  // before days_in_month() uses it as an index.
  bool ok = text.size() == 10 && text[4] == '-' && text[7] == '-' && digits(text, 0, 4, year) &&
            digits(text, 5, 2, month) && digits(text, 8, 2, day) && year >= 1 && month >= 1 &&
            month <= 12 && day >= 1 && day <= days_in_month(year, month);
  if (ok) return "";
  std::string reason(field);
  reason += " \"";
  reason += text;
  reason += "\" is not a calendar date YYYY-MM-DD";
  return reason;
}

std::string check_due_date(std::string_view issue, std::string_view due) {
  std::string reason = check_iso_date("issue date", issue);
  if (reason.empty()) reason = check_iso_date("due date", due);
  // Fixed-width ISO dates order as texts.
  if (reason.empty() && due < issue) {
    reason = "due date ";
    reason += due;
    reason += " is before the issue date ";
    reason += issue;
  }
  return reason;
}

std::optional<std::int64_t> days_between(std::string_view from, std::string_view to) {
  if (!check_iso_date("", from).empty() || !check_iso_date("", to).empty()) return std::nullopt;
  return day_number(to) - day_number(from);
}

std::string date_after(std::string_view iso, std::int64_t days) { return date_of_day(day_number(iso) + days); }

std::string compact_date(std::string_view iso) {
  std::string compact;
  for (char c : iso)
    if (c != '-') compact.push_back(c);
  return compact;
}

}  // namespace qalo::invoice_tool
