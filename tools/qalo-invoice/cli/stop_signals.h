#pragma once
#include <signal.h>

#include <ostream>
#include <string>
#include <string_view>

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

// "stopped by signal S before BEFORE; nothing was written", S being
// stop_signal(): the one line of a run that a stop signal ended before it
// did anything.
std::string stopped_text(std::string_view before);

// Reports stopped_text(before) on `err` and returns stopped_status() of
// stop_signal(), which must be noted.
int report_stopped(std::ostream& err, std::string_view before);

// The exit status of a run that could not go on: stopped_status() of the
// stop signal noted, when there is one (the run gave up for it), else
// exit_failed.
int failure_status();

// While it lives, SIGINT, SIGTERM and SIGHUP are noted as after
// catch_stop_signals(), whatever they did before: ended the process, or
// were ignored, as in a job that a script started in the background. When
// it goes, each does again what it did before; one noted meanwhile is still
// stop_signal(). For a wait that a stop must end, with nothing done yet.
class stop_signals_noted {
 public:
  stop_signals_noted();
  ~stop_signals_noted();
  stop_signals_noted(const stop_signals_noted&) = delete;
  stop_signals_noted& operator=(const stop_signals_noted&) = delete;

 private:
  struct sigaction before_[3];  // of SIGINT, SIGTERM and SIGHUP
};

// Flushes `out` (standard output) and tells whether everything written to
// it arrived. On failure it reports "qalo-invoice: standard output: REASON"
// on `err` once per process, or "qalo-invoice: standard output was closed"
// when its reader went away (EPIPE).
bool output_ok(std::ostream& out, std::ostream& err);

}  // namespace qalo::invoice_tool
