#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "qalo/test_support/process.h"

namespace qalo::test_support {

// A program run on a pseudo-terminal of its own, `columns` wide and `rows`
// high, as a person at a terminal runs it: its standard streams are the
// terminal, keys are typed into it and what it shows is read back raw
// (with its line ends as the terminal writes them, "\r\n"). Only
// `options.env` and `drop_env_prefixes` are used. The destructor kills
// (SIGKILL) and reaps a program still running.
class terminal_session {
 public:
  terminal_session(const std::vector<std::string>& argv, unsigned short columns, unsigned short rows,
                   const process_options& options = {});
  ~terminal_session();
  terminal_session(const terminal_session&) = delete;
  terminal_session& operator=(const terminal_session&) = delete;

  // Why it could not be started or read; empty while all is well.
  const std::string& failure() const { return failure_; }
  // Types `keys` into the terminal.
  void type(const std::string& keys);
  // What the program shows from the end of the last read on, up to and
  // with the first `marker` in it. Should the marker not come within
  // `limit` (a bound for a broken program, never a wait for a good one)
  // or the program end first, all there was, with failure() set.
  std::string read_until(const std::string& marker, std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Reads all the program shows until it ends, and its exit status (-1
  // when a signal ended it or it did not end within `limit`).
  std::string read_to_end(int& status, std::chrono::milliseconds limit = std::chrono::seconds(120));

 private:
  // Reads what there is within `deadline`; false at the end or the deadline.
  bool read_some(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string shown_;      // read but not yet handed over
  std::string failure_;
};

}  // namespace qalo::test_support
