#pragma once
#include <cstddef>
#include <ostream>
#include <string>

#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/home/payments.h"

namespace qalo::invoice_tool {

// Writes to `err` the damaged lines and the entries' word problems of
// `summary`, the ledger at `path`, in the order of their lines whatever
// their kind, each as "PATH:LINE: TEXT" and flushed, and last the line a
// stopped run cut off (read_home_ledger()), as check reports it, with
// "; 'qalo-invoice check --repair' removes it". Returns how many.
std::size_t report_ledger_problems(std::ostream& err, const std::string& path, const ledger_summary& summary);

// Writes to `err` the problems of `summary`, the payments file at `path`
// (its damaged lines and the events that do not fit those before them), in
// the order of their lines, each as "PATH:LINE: TEXT" and flushed: what is
// owed is told without them, so it needs a person's look. Returns how many.
std::size_t report_payments_problems(std::ostream& err, const std::string& path, const payments_summary& summary);

}  // namespace qalo::invoice_tool
