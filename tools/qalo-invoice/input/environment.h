#pragma once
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

}  // namespace qalo::invoice_tool
