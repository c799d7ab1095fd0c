#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/home/payments.h"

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

// Why what is recorded on `date` that undoes or pays back `event` (a
// payment or a refund) of what was issued on `issued` would come before
// it, and so take from the bank what was not yet there: "2026-12-17 is
// before its issue date 2026-12-18", "2026-12-18 is before the date of
// payment 3 (2026-12-19)" ("refund 3"); "" when it does not. An issue date
// not written YYYY-MM-DD is not compared.
std::string too_early(const std::string& date, const std::string& issued, const payment_event& event);

// What an invoice's balance of `owed` pence tells: "70.00 owed", or, below
// 0, "12.00 due back".
std::string balance_text(std::int64_t owed);

}  // namespace qalo::invoice_tool
