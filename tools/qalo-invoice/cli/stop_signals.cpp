/*
 * Lets a run end in good order on SIGINT, SIGTERM or SIGHUP: the handler only notes the signal,
 * and the running code has to ask stop_signal() between steps and turn the answer into a message
 * and an exit status. It also reports a standard output that can no longer be written.
 */
#include "qalo-invoice/cli/stop_signals.h"

#include <signal.h>

#include <cerrno>
#include <cstring>

#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"

namespace qalo::invoice_tool {
namespace {

// A type that a signal handler may write; 0 means none yet, and a later signal replaces an earlier
// one.
volatile sig_atomic_t noted_signal = 0;

extern "C" void note_signal(int signal) { noted_signal = signal; }

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Notes each stop signal from now on; what each did before goes to
// `before`, when given.
void note_stop_signals(struct sigaction* before) {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes resume, so a signal never cuts a file short.
  action.sa_flags = SA_RESTART;
  // before[k] belongs to stop_signals[k]; the destructor restores by the same index.
  for (int k = 0; k < 3; ++k) ::sigaction(stop_signals[k], &action, before != nullptr ? &before[k] : nullptr);
}

}  // namespace

void catch_stop_signals() { note_stop_signals(nullptr); }

stop_signals_noted::stop_signals_noted() { note_stop_signals(before_); }

// Puts the earlier handling back but leaves a signal already noted in place.
stop_signals_noted::~stop_signals_noted() {
  for (int k = 0; k < 3; ++k) ::sigaction(stop_signals[k], &before_[k], nullptr);
}

// A write to a closed pipe then fails with EPIPE, which output_ok() looks for, instead of ending
// the process.
void ignore_broken_pipes() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

int stop_signal() { return noted_signal; }

// SIGINT, 2, gives 130 and SIGTERM, 15, gives 143.
int stopped_status(int signal) { return 128 + signal; }

// Meant for use once a signal is noted; before that it would name signal 0.
std::string stopped_text(std::string_view before) {
  return "stopped by signal " + std::to_string(stop_signal()) + " before " + std::string(before) +
         "; nothing was written";
}

int report_stopped(std::ostream& err, std::string_view before) {
  report(err, stopped_text(before));
  return stopped_status(stop_signal());
}

int failure_status() { return stop_signal() != 0 ? stopped_status(stop_signal()) : exit_failed; }

bool output_ok(std::ostream& out, std::ostream& err) {
  static bool told = false;
  // Cleared so that a 0 after a failure means that the flush gave no cause, as when the stream had
  // already failed.
  errno = 0;
  out.flush();
  if (out) return true;
  // Copied at once, since later calls may change errno.
  int cause = errno;
  if (!told) {
    if (cause == EPIPE) {
      report(err, "standard output was closed");
    } else {
      report(err, std::string("standard output: ") + (cause != 0 ? std::strerror(cause) : "cannot be written"));
    }
    told = true;
  }
  return false;
}

}  // namespace qalo::invoice_tool
