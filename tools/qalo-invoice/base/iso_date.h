#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qalo::invoice_tool {

// "" when `text` is a calendar date written "YYYY-MM-DD" (year 0001 to
// 9999, Gregorian leap years, the month's real length); otherwise one line
// naming `field`, e.g.
//   issue date "2026-02-30" is not a calendar date YYYY-MM-DD
std::string check_iso_date(std::string_view field, std::string_view text);

// "" when both dates pass check_iso_date() and `due` is not before `issue`;
// otherwise the first failing reason, or
//   due date 2026-01-31 is before the issue date 2026-02-01
std::string check_due_date(std::string_view issue, std::string_view due);

// The days from `from` to `to`, negative when `to` is the earlier: 1 from
// 2026-12-31 to 2027-01-01, -29 from 2028-03-01 to 2028-02-01. None unless
// both pass check_iso_date().
std::optional<std::int64_t> days_between(std::string_view from, std::string_view to);

// The date `days` after `iso` (before it when negative), "YYYY-MM-DD":
// 2027-01-01 is 1 after 2026-12-31. `iso` must have passed check_iso_date()
// and the result must fall within years 0001 to 9999.
std::string date_after(std::string_view iso, std::int64_t days);

// "YYYY-MM-DD" -> "YYYYMMDD", the compact form of CII's date format 102.
// `iso` must have passed check_iso_date().
std::string compact_date(std::string_view iso);

}  // namespace qalo::invoice_tool
