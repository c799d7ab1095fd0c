#pragma once
#include <ostream>
#include <string>

#include "qalo-invoice/home/home_check.h"

// What `check` prints of a home's state.
namespace qalo::invoice_tool {

// Writes `state` to `out`: the summary line ("counter 3, ledger 3
// invoices, 0 void", the counter "unreadable" when it cannot be read)
// first, then `note` (when not ""), one line per fault, the files left
// alone (which are no fault), then the verdict: "consistent", or "N
// problems" with how many of them --repair mends.
void write_state(std::ostream& out, const home_state& state, const std::string& note);

}  // namespace qalo::invoice_tool
