#pragma once
#include <ostream>

namespace qalo::invoice_tool {

// From the call on, SIGINT, SIGTERM and SIGHUP (a closed terminal) no
// longer end the process: they are noted, so that the work in hand can be
// finished and nothing more started.
void catch_stop_signals();

// From the call on, a write to a pipe that no one reads any more fails with
// EPIPE instead of ending the process by SIGPIPE, so that output_ok() sees
// it and the work in hand is finished. Programs started later inherit it.
void ignore_broken_pipes();

// The signal noted since catch_stop_signals(), or 0.
int stop_signal();

// The exit status for a run stopped by `signal`: 128 + its number (129 for
// SIGHUP, 130 for SIGINT, 143 for SIGTERM).
int stopped_status(int signal);

// Flushes `out` (standard output) and tells whether everything written to
// it arrived. On failure it reports "qalo-invoice: standard output: REASON"
// on `err` once per process, or "qalo-invoice: standard output was closed"
// when its reader went away (EPIPE).
bool output_ok(std::ostream& out, std::ostream& err);

}  // namespace qalo::invoice_tool
