#pragma once
#include <cstddef>
#include <ostream>
#include <string>

#include "qalo-invoice/home/ledger_scan.h"

namespace qalo::invoice_tool {

// Writes to `err` the damaged lines and the entries' word problems of
// `summary`, the ledger at `path`, in the order of their lines whatever
// their kind, each as "PATH:LINE: TEXT" and flushed. Returns how many.
std::size_t report_ledger_problems(std::ostream& err, const std::string& path, const ledger_summary& summary);

}  // namespace qalo::invoice_tool
