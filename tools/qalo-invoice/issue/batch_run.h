#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/cli/progress.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/issue/render_workers.h"

namespace qalo::invoice_tool {

struct batch_input;
struct batch_line;

// What an earlier run of the same batch did with a data line.
struct earlier_issue {
  std::uint64_t number = 0;     // the number it gave the line
  bool files_missing = false;   // its run ended before the line's files were made
  std::string path;             // when files_missing: the PDF's (or SVG's) path
  std::string remake;           // when files_missing: the job that renders the line's invoice again
  std::string unreadable;       // when files_missing and its entry cannot be read now: why (no job)
  unsigned long long room = 0;  // with a remake: the room on disk its files take
};

// A data line taken up by this run.
struct numbered_line {
  invoice_outcome outcome;  // ok once numbered and in the ledger, with number and path
  std::string render;       // when ok: the job that renders the invoice
  bool placed = false;      // its problems name where they are ("line 4 of invoice A7 in FILE: ...")
};

// The steps of a batch run, asked in file order: earlier() once for each
// data line as it is taken up; number() for a block of lines that no
// earlier run issued, giving one result per line, in order (the command
// numbers the block with one ledger flush and one counter write), with the
// room held for the invoices numbered (or made again) and not yet rendered,
// the sum of their outcomes' room (earlier_issue::room); render()
// for each job they give, in a worker (render_workers). The command's
// steps are issuer::number_all() and issuer::render() (issuer_steps() in
// batch_numbering.h).
struct batch_steps {
  std::function<std::optional<earlier_issue>(const batch_line& line)> earlier;
  std::function<std::vector<numbered_line>(const std::vector<batch_line>& block, const room_held& held)> number;
  render_workers::handler render;
};

// Where a batch run has its invoices rendered: render_workers, or a stand-in,
// each running its jobs with the handler it was made with.
class batch_workers {
 public:
  virtual ~batch_workers() = default;
  // How many started jobs wait() has not given back yet.
  virtual std::size_t busy() const = 0;
  // Whether another job may be started now.
  virtual bool has_room() const = 0;
  // Starts `job`, which renders invoice `number`; wait() gives back its result with `ticket`.
  virtual void start(const std::string& job, std::uint64_t number, std::size_t ticket) = 0;
  // Waits for one started job to end and gives it back. Only while busy() is not 0.
  virtual render_workers::done wait() = 0;
};

// batch_workers on render_workers: worker processes that live for the run.
class forked_workers : public batch_workers {
 public:
  forked_workers(render_mode mode, std::size_t limit, render_workers::handler render)
      : workers_(mode, limit, std::move(render)) {}
  std::size_t busy() const override { return workers_.busy(); }
  bool has_room() const override { return workers_.has_room(); }
  void start(const std::string& job, std::uint64_t number, std::size_t ticket) override {
    workers_.start(job, number, ticket);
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
  bool input_failed = false;   // the batch file could not be read to its end
  int signal = 0;              // the stop signal noted by the end, or 0
};

// How a batch run meets its process: the progress bar (drawn on `err` when
// `progress`, with the clock `now`), the stop signal noted so far (0 for
// none), whether standard output took what was written to it, and the most
// lines numbered as one block (at least 1; a few times the workers, so
// that they are kept fed while the next block is numbered).
struct batch_run_options {
  bool progress = false;
  std::size_t block = 1;
  std::function<progress_bar::clock::time_point()> now;
  std::function<int()> stop_signal = [] { return qalo::invoice_tool::stop_signal(); };
  std::function<bool(std::ostream& out, std::ostream& err)> output_ok =
      [](std::ostream& out, std::ostream& err) { return qalo::invoice_tool::output_ok(out, err); };
};

// Runs the data lines of `input` (read again with batch_lines): takes them
// up in file order (empty lines are none), looking each up with
// steps.earlier(); the new ones are numbered in blocks with steps.number(),
// each block once every line numbered before it has been handed to
// `workers` and they have room, of the new lines taken up since, up to
// options.block. Each numbered line, and each earlier one whose files are
// missing, goes to `workers` as they have room; a line that fails before it
// is numbered, was issued whole before, or whose earlier entry is
// unreadable (failing with that reason), is done at once. So the lines in
// hand (taken up and not yet reported) are at most options.block and the
// workers' (with the lines done behind one still rendering).
// The reports are written in file order, as soon as every line before a
// line is done:
// - a line issued whole before: "FILE:LINE: already issued as invoice N;
//   skipped (--again issues it again)" on `err`;
// - a line whose files are made again: "FILE:LINE: already issued as
//   invoice N; its files were missing and are made again", then as below;
// - any other: the library's lines, then each problem as "FILE:LINE:
//   PROBLEM" (as PROBLEM alone when the line's numbering said it is
//   placed) on `err`, and, when it is issued, "NUMBER\tPATH" on `out`,
//   checked with output_ok().
// The progress bar counts a line when it is done, and is wiped before each
// report and at the end. Once a stop signal is noted, or standard output
// failed, no further line is taken up; those in hand, the block being
// gathered too, are numbered, finished and reported (their numbers no more
// on `out` once it failed). A file that cannot be read to its end is
// reported as "qalo-invoice: REASON" once the lines before are, and takes
// no further line up.
batch_summary run_batch_lines(const batch_input& input, const batch_steps& steps, batch_workers& workers,
                              std::ostream& out, std::ostream& err, const batch_run_options& options = {});

// The summary line of a batch run, with its line end: "FILE: issued N,
// failed N", then ", skipped N already issued" and ", made again N" when
// they are not 0, then "; stopped by signal S" when it was stopped.
std::string summary_line(const std::string& file, const batch_summary& summary);

// The exit status of a batch run: stopped_status() of its signal, else 0
// when no line failed, the file was read to its end and standard output
// took everything, else 1.
int batch_status(const batch_summary& summary);

}  // namespace qalo::invoice_tool
