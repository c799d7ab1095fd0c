#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"

// What `paid` and `unpaid` share: the invoice number they name and the date
// of what they record (`credit` takes its invoice number so too).
namespace qalo::invoice_tool {

// The arguments both take: NUMBER and --date D.
struct payment_args : command_args {
  std::optional<std::string> date;
};

// --date D, the day of what is recorded (`what`, e.g. "the payment"),
// today when not given.
option_entry payment_date_option(const std::string& what);

// The one invoice number of `args`' positional arguments; each problem
// (none given, more than one, not a number) is added to `problems`.
std::uint64_t invoice_argument(const command_args& args, std::vector<std::string>& problems);

// "invoice NUMBER: ", how a refusal names the invoice; "" for 0, a number
// that did not read (invoice_argument() told why).
std::string invoice_prefix(std::uint64_t number);

// The date of `args` (--date, else today_from_environment()); a date that
// is not a calendar date or is after today is a problem added to
// `problems`, naming `number`.
std::string payment_date(const payment_args& args, std::uint64_t number, std::vector<std::string>& problems);

}  // namespace qalo::invoice_tool
