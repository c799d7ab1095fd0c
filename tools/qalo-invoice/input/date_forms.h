#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "qalo-invoice/input/fields.h"
#include "qalo-invoice/io/result.h"

// The dates of an invoice as people write them: "today", and a due date
// "+N", N days after the issue date. What is issued keeps the dates they
// stand for, YYYY-MM-DD.
namespace qalo::invoice_tool {

// The word that stands for today's date.
constexpr std::string_view today_word = "today";

// Checks a number of days to pay (a profile's or a client's payment_days):
// a whole number from 0 to 365, kept without leading zeros. "" with
// `normalised` set, or "'400' is not a whole number of days from 0 to 365".
std::string check_payment_days(std::string_view value, std::string& normalised);

// The days after the issue date that give the due date when none is given,
// and where they come from, for refusals: "profile payment_days".
struct due_days {
  unsigned days = 0;
  std::string source;
};

// check_iso_date() of a date a user gave: "" or the refusal,
// e.g. `--date "2026-02-30" is not a calendar date YYYY-MM-DD`, the text
// shown as visible_text() shows it.
std::string given_date_problem(std::string_view field, std::string_view text);

// The issue date a text stands for: today's for "today", for an empty text
// and for none; any other text as it is.
std::string issue_date_meant(const std::optional<std::string>& given, const std::string& today);

// The due date a text stands for, given the issue date `issue` (as meant):
// today's for "today", `issue` plus N days for "+N", `fallback`'s days after
// `issue` for an empty text or none; any other text as it is. None when no
// text is given (or an empty one) and there is no fallback: the caller
// tells it missing. Refusals, which the caller prefixes with the source:
//   "'+x' is not '+' and a whole number of days from 0 to 365"
//   "the issue date '18/12/2026' is not a calendar date YYYY-MM-DD, so '+30'
//    cannot give the due date" (for a fallback, "so payment_days cannot")
result<std::optional<std::string>> due_date_meant(const std::optional<std::string>& given, const std::string& issue,
                                                  const std::string& today, const std::optional<due_days>& fallback);

// issue_date_meant() of the issue date of `values`, sourced as given, or
// "today" when none is given.
void lay_issue_date(field_set& values, const std::string& today);

// due_date_meant() of the due date of `values` (whose issue date is
// meant), sourced as given, or the fallback's source. "" or the refusal,
// prefixed with the source: "--due-date: '+x' is not ...".
std::string lay_due_date(field_set& values, const std::string& today, const std::optional<due_days>& fallback);

// The same of an invoice's texts by key (issue_date, due_date), as a
// reader gave them; a refusal is the due date's, without a prefix.
void lay_issue_date(std::map<std::string, std::string>& texts, const std::string& today);
std::string lay_due_date(std::map<std::string, std::string>& texts, const std::string& today,
                         const std::optional<due_days>& fallback);

}  // namespace qalo::invoice_tool
