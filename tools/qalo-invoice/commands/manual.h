#pragma once
#include <string>

#include "qalo-invoice/cli/man_page.h"

namespace qalo::invoice_tool {

// What the manual page tells of invoices that the command table does not:
// the variables no option names, the files of an invoice home, examples
// and related programs; `date` is the release's, YYYY-MM-DD.
man_page_parts tool_manual_parts(const std::string& date);

}  // namespace qalo::invoice_tool
