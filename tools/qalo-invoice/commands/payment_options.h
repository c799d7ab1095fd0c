#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/home/payments.h"

// What `paid` and `unpaid` share, and `refund` and `unrefund`: the number
// they name and the date of what they record (`credit` takes its invoice
// number so too).
namespace qalo::invoice_tool {

// The arguments both take: NUMBER and --date D.
struct payment_args : command_args {
  std::optional<std::string> date;
};

// Reads an --amount value, pounds with at most two decimals, into
// `amount`; the problem (money_refusal()) when it is none.
std::string read_amount(const std::string& text, std::optional<std::int64_t>& amount);

// Reads the id of a line of the payments file that `what` ("payment",
// "refund") names into `id`: "'0' is not a payment id" when it is none.
std::string read_event_id(const std::string& text, const std::string& what, std::optional<std::uint64_t>& id);

// --date D, the day of what is recorded (`what`, e.g. "the payment"),
// today when not given.
option_entry payment_date_option(const std::string& what);

// The one NUMBER of a command on an invoice: "missing invoice NUMBER", and
// each argument after it "unexpected argument 'X'".
positional_args invoice_number_arguments();

// The same of a credit note: "missing credit note NUMBER".
positional_args credit_note_number_arguments();

// The invoice number of `args`' first positional argument; 0 when none is
// given (invoice_number_arguments() tells it), and, added to `problems`,
// "'x' is not an invoice number" when it does not read.
std::uint64_t invoice_argument(const command_args& args, std::vector<std::string>& problems);

// The same of a credit note's number: "'x' is not a credit note number".
std::uint64_t credit_note_argument(const command_args& args, std::vector<std::string>& problems);

// "invoice NUMBER: ", how a refusal names the invoice; "" for 0, a number
// that did not read (invoice_argument() told why).
std::string invoice_prefix(std::uint64_t number);

// "credit note NUMBER: ", as invoice_prefix() names an invoice.
std::string credit_note_prefix(std::uint64_t number);

// The date of `args` (--date, else today_from_environment()); a date that
// is not a calendar date or is after today is a problem added to
// `problems`, naming `number`.
std::string payment_date(const payment_args& args, std::uint64_t number, std::vector<std::string>& problems);

// The same, naming what it is of by `prefix` (credit_note_prefix()).
std::string payment_date(const payment_args& args, const std::string& prefix, std::vector<std::string>& problems);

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
