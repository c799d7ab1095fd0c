#pragma once
#include <ostream>

namespace qalo::invoice_tool {

// From the call on, SIGINT and SIGTERM no longer end the process: they are
// noted, so that the work in hand can be finished and nothing more started.
void catch_stop_signals();

// The signal noted since catch_stop_signals(), or 0.
int stop_signal();

// The exit status for a run stopped by `signal`: 128 + its number (130 for
// SIGINT, 143 for SIGTERM).
int stopped_status(int signal);

// Flushes `out` (standard output) and tells whether everything written to
// it arrived. On failure it reports "qalo-invoice: standard output: REASON"
// on `err` once per process.
bool output_ok(std::ostream& out, std::ostream& err);

}  // namespace qalo::invoice_tool
