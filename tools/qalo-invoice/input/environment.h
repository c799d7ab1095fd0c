#pragma once
#include <chrono>
#include <ctime>
#include <string>

#include "qalo-invoice/input/fields.h"

namespace qalo::invoice_tool {

// Name of the variable that gives the default invoice home directory.
constexpr const char* home_variable = "QALO_INVOICE_HOME";

// The field defaults of the environment: every QALO_INVOICE_* variable of a
// field that is set and not empty, with the variable's name as its source.
field_set fields_from_environment();

// The value of QALO_INVOICE_HOME, or "" when it is unset.
std::string home_from_environment();

// Name of the variable that says after how many milliseconds a run waiting
// for the home's lock says so (1000 when unset, empty or not a whole
// number); tests set it short, so that they need not wait a second.
constexpr const char* lock_notice_variable = "QALO_INVOICE_LOCK_NOTICE_MS";

// The value of QALO_INVOICE_LOCK_NOTICE_MS, or 1000.
std::chrono::milliseconds lock_notice_from_environment();

// Name of the variable that, when set and not empty, is taken for today's
// date (YYYY-MM-DD, as given) instead of the system's, so that a run can be
// told which day it is; tests set it so that none depends on the real date.
constexpr const char* today_variable = "QALO_INVOICE_TODAY";

// The date a calendar on the wall shows at `now`, YYYY-MM-DD: the local
// date in the time zone TZ names (the system's when TZ is unset), read
// afresh at each call.
std::string local_date(std::time_t now);

// Today's date: QALO_INVOICE_TODAY's value, else local_date() of the
// machine's clock.
std::string today_from_environment();

}  // namespace qalo::invoice_tool
