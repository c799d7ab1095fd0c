#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "qalo-invoice/input/date_forms.h"
#include "qalo-invoice/seller/profile.h"

// What the seller profile says of an invoice's dates: how its page prints
// them (date_format; the ledger and the e-invoice keep them YYYY-MM-DD),
// and when it is due by default (payment_days).
namespace qalo::invoice_tool {

// The profile's payment_days, sourced "profile payment_days"; none when it
// has none.
std::optional<due_days> profile_due_days(const seller_profile& profile);

// Checks a date_format value: iso, uk or long. "" with `normalised` set, or
// "'us' is not one of iso, uk, long".
std::string check_date_format(std::string_view value, std::string& normalised);

// `date` as the page shows it in `format`: iso "2026-12-18", uk
// "18/12/2026", long "18 December 2026" (the day without a leading zero). A
// text that is not a calendar date YYYY-MM-DD (an older invoice's free
// text) is shown as it is, and so is every date in an unknown format.
std::string shown_date(std::string_view format, std::string_view date);

}  // namespace qalo::invoice_tool
