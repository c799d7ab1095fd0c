/*
 * Turns the arguments of the payment commands into amounts, ids, numbers and dates, and words the
 * refusals. The readers of one value return the reason for a refusal, empty when the value is
 * good. The functions given `problems` add to it and still return a value, so a caller can gather
 * several problems but must look at the list before using what it got.
 */
#include "qalo-invoice/commands/payment_options.h"

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/input/date_forms.h"
#include "qalo-invoice/input/environment.h"
#include "qalo-invoice/input/invoice_number.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {

std::string read_amount(const std::string& text, std::optional<std::int64_t>& amount) {
  result<std::int64_t> pence = parse_pence(text);
  if (!pence.ok()) return money_refusal(text, pence.error());
  amount = pence.value();
  return "";
}

std::string read_event_id(const std::string& text, const std::string& what, std::optional<std::uint64_t>& id) {
  std::uint64_t value = 0;
  // 0 reads as a number but is no id. `id` is set only once the text has passed.
  if (!read_invoice_number(text, value) || value == 0) return quoted_value(text) + " is not a " + what + " id";
  id = value;
  return "";
}

option_entry payment_date_option(const std::string& what) {
  return option_of("date", "D", "the day of " + what + ", YYYY-MM-DD (default: today)", to_field(&payment_args::date));
}

namespace {

// The number of `args`' first positional argument, `a_what` naming one
// ("an invoice").
std::uint64_t number_argument(const command_args& args, const std::string& a_what, std::vector<std::string>& problems) {
  // A missing number gives 0 and no problem here; number_arguments() is what asks for at least
  // one.
  if (args.positional.empty()) return 0;
  std::uint64_t number = 0;
  if (!read_invoice_number(args.positional.front(), number)) {
    problems.push_back(quoted_value(args.positional.front()) + " is not " + a_what + " number");
  }
  return number;
}

// One NUMBER, named "missing `named`".
positional_args number_arguments(std::string_view named) {
  positional_args arguments;
  arguments.name = "NUMBER";
  arguments.named = named;
  arguments.least = 1;
  arguments.most = 1;
  arguments.extra = positional_args::too_many::each_unexpected;
  return arguments;
}

}  // namespace

positional_args invoice_number_arguments() { return number_arguments("invoice NUMBER"); }

positional_args credit_note_number_arguments() { return number_arguments("credit note NUMBER"); }

std::uint64_t invoice_argument(const command_args& args, std::vector<std::string>& problems) {
  return number_argument(args, "an invoice", problems);
}

std::uint64_t credit_note_argument(const command_args& args, std::vector<std::string>& problems) {
  return number_argument(args, "a credit note", problems);
}

std::string invoice_prefix(std::uint64_t number) {
  // 0 stands for no number read, and the message then goes without a prefix.
  return number == 0 ? "" : "invoice " + std::to_string(number) + ": ";
}

std::string credit_note_prefix(std::uint64_t number) {
  return number == 0 ? "" : "credit note " + std::to_string(number) + ": ";
}

std::string payment_date(const payment_args& args, std::uint64_t number, std::vector<std::string>& problems) {
  return payment_date(args, invoice_prefix(number), problems);
}

std::string payment_date(const payment_args& args, const std::string& prefix, std::vector<std::string>& problems) {
  const std::string today = today_from_environment();
  const std::string date = args.date.value_or(today);
  // The order matters: dates in YYYY-MM-DD form compare as text in the order of days, so `date >
  // today` is asked only once the form has been checked. Today itself is allowed.
  if (std::string reason = given_date_problem("--date", date); !reason.empty()) {
    problems.push_back(reason);
  } else if (date > today) {
    problems.push_back(prefix + date + " is after today (" + today + ")");
  }
  return date;
}

std::string too_early(const std::string& date, const std::string& issued, const payment_event& event) {
  // An issue date may be free text, which cannot be compared, so this test is skipped unless it is
  // an ISO date. The same day is not too early, here or for the event below.
  if (check_iso_date("", issued).empty() && date < issued) return date + " is before its issue date " + issued;
  if (date >= event.date) return "";
  const char* what = event.what == payment_event::kind::refund ? "refund " : "payment ";
  return date + " is before the date of " + what + std::to_string(event.id) + " (" + event.date + ")";
}

std::string balance_text(std::int64_t owed) {
  // -4000 is told as 4000 pence due back, without a minus sign; 0 counts as owed.
  return owed < 0 ? pence_text(-owed) + " due back" : pence_text(owed) + " owed";
}

}  // namespace qalo::invoice_tool
