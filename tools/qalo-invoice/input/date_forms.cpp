/*
 * Turns the issue and due date texts of one invoice into the dates they stand for, in two
 * carriers: a field_set, whose values have sources, and a map of texts by key. The lay_ functions
 * fetch the texts, hand them to issue_date_meant() and due_date_meant(), and write the answers
 * back in place. The issue date must be laid first, since "+N" and the fallback days count from
 * its result. A text of no special form passes through unchecked, so what is laid need not be a
 * date.
 */
#include "qalo-invoice/input/date_forms.h"

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/messages.h"

namespace qalo::invoice_tool {
namespace {

constexpr unsigned most_days = 365;

// The days of "N", or none.
std::optional<unsigned> days_of(std::string_view text) {
  // At most three digits keep the sum below within 999, so it cannot overflow; "007" gives 7, but
  // "0030" is refused.
  if (text.empty() || text.size() > 3) return std::nullopt;
  unsigned days = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    days = days * 10 + static_cast<unsigned>(c - '0');
  }
  if (days > most_days) return std::nullopt;
  return days;
}

result<std::string> after_issue(const std::string& issue, unsigned days, const std::string& what) {
  // Only whether there is a refusal counts here; its text is dropped for one that names what
  // needed the date. With a good issue date, 2027-01-04 and 30 days give 2027-02-03.
  if (!check_iso_date("", issue).empty()) {
    return failed{"the issue date " + quoted_value(issue) + " is not a calendar date YYYY-MM-DD, so " + what +
                  " cannot give the due date"};
  }
  return date_after(issue, days);
}

std::optional<field_value>& slot(field_set& values, field id) { return values[static_cast<std::size_t>(id)]; }

std::optional<std::string> text_of(const std::optional<field_value>& value) {
  if (!value) return std::nullopt;
  return value->text;
}

std::optional<std::string> text_of(const std::map<std::string, std::string>& texts, const std::string& key) {
  auto found = texts.find(key);
  if (found == texts.end()) return std::nullopt;
  return found->second;
}

}  // namespace

std::string check_payment_days(std::string_view value, std::string& normalised) {
  std::optional<unsigned> days = days_of(value);
  if (!days) return quoted_value(value) + " is not a whole number of days from 0 to 365";
  // Written back from the number, so "030" becomes "30"; on a refusal `normalised` stays
  // untouched.
  normalised = std::to_string(*days);
  return "";
}

std::string given_date_problem(std::string_view field, std::string_view text) {
  // A date is printable, so showing the text leaves a date one.
  return check_iso_date(field, visible_text(text));
}

std::string issue_date_meant(const std::optional<std::string>& given, const std::string& today) {
  if (!given || given->empty() || *given == today_word) return today;
  return *given;
}

result<std::optional<std::string>> due_date_meant(const std::optional<std::string>& given, const std::string& issue,
                                                  const std::string& today, const std::optional<due_days>& fallback) {
  if (!given || given->empty()) {
    if (!fallback) return std::optional<std::string>{};
    result<std::string> due = after_issue(issue, fallback->days, "payment_days");
    if (!due.ok()) return failed{due.error()};
    return std::optional<std::string>{due.value()};
  }
  if (*given == today_word) return std::optional<std::string>{today};
  if (given->front() != '+') return std::optional<std::string>{*given};
  // A lone "+" leaves an empty text, which days_of() refuses, as it does "+-5" and "+ 5".
  std::optional<unsigned> days = days_of(std::string_view(*given).substr(1));
  if (!days) return failed{quoted_value(*given) + " is not '+' and a whole number of days from 0 to 365"};
  result<std::string> due = after_issue(issue, *days, quoted_value(*given));
  if (!due.ok()) return failed{due.error()};
  return std::optional<std::string>{due.value()};
}

void lay_issue_date(field_set& values, const std::string& today) {
  std::optional<field_value>& issue = slot(values, field::issue_date);
  std::string meant = issue_date_meant(text_of(issue), today);
  // The new value is built in full before the assignment, so the old source can still be read
  // here.
  issue = field_value{meant, issue ? issue->source : std::string(today_word)};
}

std::string lay_due_date(field_set& values, const std::string& today, const std::optional<due_days>& fallback) {
  std::optional<field_value>& due = slot(values, field::due_date);
  const bool given = due && !due->text.empty();
  const std::string source = given ? due->source : fallback ? fallback->source : "";
  // The issue date's slot is dereferenced without a test: lay_issue_date() must have filled it.
  result<std::optional<std::string>> meant =
      due_date_meant(text_of(due), slot(values, field::issue_date)->text, today, fallback);
  if (!meant.ok()) {
    due = field_value{"-", ""};  // told here, not as missing
    return source + ": " + meant.error();
  }
  // With neither a text nor a fallback the slot stays as it was, absent or empty.
  if (meant.value()) due = field_value{*meant.value(), source};
  return "";
}

void lay_issue_date(std::map<std::string, std::string>& texts, const std::string& today) {
  texts["issue_date"] = issue_date_meant(text_of(texts, "issue_date"), today);
}

std::string lay_due_date(std::map<std::string, std::string>& texts, const std::string& today,
                         const std::optional<due_days>& fallback) {
  // The [] would insert an empty issue date if the key were absent; lay_issue_date() beforehand
  // sets it.
  result<std::optional<std::string>> meant =
      due_date_meant(text_of(texts, "due_date"), texts["issue_date"], today, fallback);
  if (!meant.ok()) return meant.error();
  if (meant.value()) texts["due_date"] = *meant.value();
  return "";
}

}  // namespace qalo::invoice_tool
