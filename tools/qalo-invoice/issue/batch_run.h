#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "qalo-invoice/cli/progress.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/issue/render_workers.h"

namespace qalo::invoice_tool {

struct batch_input;

// What an earlier run of the same batch did with a data line.
struct earlier_issue {
  std::uint64_t number = 0;     // the number it gave the line
  bool files_missing = false;   // its run ended before the line's files were made
  std::string path;             // when files_missing: the PDF's (or SVG's) path
  render_workers::job remake;   // when files_missing: renders the line's invoice again
};

// A data line taken up by this run.
struct numbered_line {
  invoice_outcome outcome;        // ok once numbered and in the ledger, with number and path
  render_workers::job render;   // when ok: renders the invoice
};

// The steps of a batch run for data line `index` (of batch_input::lines,
// the header being 0), asked once per line in file order: earlier() first;
// number() only for a line that no earlier run issued. The command's steps
// are issuer::number() and issuer::render() (issuer_steps() in
// batch_numbering.h).
struct batch_steps {
  std::function<std::optional<earlier_issue>(std::size_t index)> earlier;
  std::function<numbered_line(std::size_t index)> number;
};

// Where a batch run has its invoices rendered: render_workers, or a stand-in.
class batch_workers {
 public:
  virtual ~batch_workers() = default;
  // How many started jobs wait() has not given back yet.
  virtual std::size_t busy() const = 0;
  // Whether another job may be started now.
  virtual bool has_room() const = 0;
  // Starts rendering invoice `number`; wait() gives back its result with `ticket`.
  virtual void start(const render_workers::job& render, std::uint64_t number, std::size_t ticket) = 0;
  // Waits for one started job to end and gives it back. Only while busy() is not 0.
  virtual render_workers::done wait() = 0;
};

// batch_workers on render_workers: each job in a process of its own.
class forked_workers : public batch_workers {
 public:
  forked_workers(render_mode mode, std::size_t limit) : workers_(mode, limit) {}
  std::size_t busy() const override { return workers_.busy(); }
  bool has_room() const override { return workers_.has_room(); }
  void start(const render_workers::job& render, std::uint64_t number, std::size_t ticket) override {
    workers_.start(render, number, ticket);
  }
  render_workers::done wait() override { return workers_.wait(); }

 private:
  render_workers workers_;
};

// What a batch run did, for its summary line and its exit status.
struct batch_summary {
  std::size_t issued = 0;   // numbered and rendered by this run
  std::size_t failed = 0;   // refused, or numbered but not rendered
  std::size_t skipped = 0;  // issued by an earlier run, files and all
  std::size_t remade = 0;   // issued by an earlier run, files made now
  bool output_failed = false;  // standard output could not be written
  int signal = 0;              // the stop signal noted by the end, or 0
};

// How a batch run meets its process: the progress bar (drawn on `err` when
// `progress`, with the clock `now`), the stop signal noted so far (0 for
// none), and whether standard output took what was written to it.
struct batch_run_options {
  bool progress = false;
  std::function<progress_bar::clock::time_point()> now;
  std::function<int()> stop_signal = [] { return qalo::invoice_tool::stop_signal(); };
  std::function<bool(std::ostream& out, std::ostream& err)> output_ok =
      [](std::ostream& out, std::ostream& err) { return qalo::invoice_tool::output_ok(out, err); };
};

// Runs the data lines of `input`: takes them up in file order (empty lines
// are none), numbering each new one with `steps` while `workers` has room,
// and hands each numbered one, and each earlier one whose files are
// missing, to `workers`; a line that fails before it is numbered, or was
// issued whole before, is done at once. The reports are written in file
// order, as soon as every line before a line is done:
// - a line issued whole before: "FILE:LINE: already issued as invoice N;
//   skipped (--again issues it again)" on `err`;
// - a line whose files are made again: "FILE:LINE: already issued as
//   invoice N; its files were missing and are made again", then as below;
// - any other: the library's lines, then each problem as "FILE:LINE:
//   PROBLEM" on `err`, and, when it is issued, "NUMBER\tPATH" on `out`,
//   checked with output_ok().
// The progress bar counts a line when it is done, and is wiped before each
// report and at the end. Once a stop signal is noted, or standard output
// failed, no further line is taken up; those in hand are finished and
// reported (their numbers no more on `out` once it failed).
batch_summary run_batch_lines(const batch_input& input, const batch_steps& steps, batch_workers& workers,
                              std::ostream& out, std::ostream& err, const batch_run_options& options = {});

// The summary line of a batch run, with its line end: "FILE: issued N,
// failed N", then ", skipped N already issued" and ", made again N" when
// they are not 0, then "; stopped by signal S" when it was stopped.
std::string summary_line(const std::string& file, const batch_summary& summary);

// The exit status of a batch run: stopped_status() of its signal, else 0
// when no line failed and standard output took everything, else 1.
int batch_status(const batch_summary& summary);

}  // namespace qalo::invoice_tool
