#include "qalo-invoice/issue/batch_run.h"

#include <deque>
#include <sstream>
#include <utility>

#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/issue/batch_input.h"

namespace qalo::invoice_tool {
namespace {

// One data line from the moment it is taken up until its report is written.
struct line_state {
  std::string where;        // "FILE:LINE: "
  bool done = false;        // rendered, or failed or skipped before that
  bool stepped = false;     // counted by the bar already
  bool skipped = false;     // issued by an earlier run of the same batch
  bool remade = false;      // so issued, but its files were missing: rendered now
  std::uint64_t number = 0; // the earlier run's number, when skipped or remade
  invoice_outcome outcome;
};

// Numbered (or earlier) lines whose rendering waits for a worker.
struct ready_job {
  std::string job;
  std::uint64_t number;
  std::size_t ticket;
};

// One run of run_batch_lines(), its lines in hand and its queues. Lines are
// numbered in file order, a block at a time, and rendered as the workers
// have room; their reports are written in file order as soon as every line
// before them is done. A line's ticket is its place among the lines taken
// up, from 0.
class batch_run {
 public:
  batch_run(const batch_input& input, const batch_steps& steps, batch_workers& workers, std::ostream& out,
            std::ostream& err, const batch_run_options& options)
      : input_(input), steps_(steps), workers_(workers), out_(out), err_(err), options_(options),
        bar_(err, options.progress, input.data_lines(), options.now), lines_(input) {}

  // Runs every line, as run_batch_lines() says.
  batch_summary run() {
    for (;;) {
      start_ready();
      // The next block once every line numbered before is with the workers
      // and one of them is free: it is numbered while the others render.
      if (ready_.empty() && workers_.has_room()) {
        gather_block();
        number_block();
        if (!read_failure_.empty() && in_hand_.empty()) report_read_failure();
        if (!ready_.empty() && workers_.has_room()) continue;
      }
      if (workers_.busy() == 0) {
        if (ready_.empty() && !taking()) break;
        continue;
      }
      collect(workers_.wait());
    }
    if (!read_failure_.empty()) report_read_failure();
    bar_.clear();
    summary_.signal = options_.stop_signal();
    return summary_;
  }

 private:
  // Whether another line may be taken up: the file has more, no stop signal
  // is noted and standard output took everything.
  bool taking() const { return more_ && options_.stop_signal() == 0 && !summary_.output_failed; }

  // Hands the ready jobs to the workers, in order, while they have room.
  void start_ready() {
    while (!ready_.empty() && workers_.has_room()) {
      workers_.start(ready_.front().job, ready_.front().number, ready_.front().ticket);
      ready_.pop_front();
    }
  }

  // Takes lines up until the block holds options.block new ones or no more
  // may be taken; an earlier line goes to the ready jobs, or is done, at once.
  // At the file's end, or where it cannot be read, no more are taken.
  void gather_block() {
    const std::size_t bound = options_.block > 0 ? options_.block : 1;
    while (block_.size() < bound && taking()) {
      batch_line line;
      if (!lines_.next(line)) {
        more_ = false;
        read_failure_ = lines_.failure();
        break;
      }
      const std::size_t ticket = first_ticket_ + in_hand_.size();
      line_state& state = in_hand_.emplace_back();
      state.where = input_.name + ":" + std::to_string(line.number) + ": ";
      if (std::optional<earlier_issue> earlier = steps_.earlier(line)) {
        take_earlier(state, ticket, *earlier);
      } else {
        block_.push_back(std::move(line));
        block_tickets_.push_back(ticket);
      }
      write_ready();
    }
  }

  // A line `ticket` an earlier run issued: skipped when its files are
  // there, else made again from its entry (failing when that is unreadable).
  void take_earlier(line_state& state, std::size_t ticket, earlier_issue& earlier) {
    state.number = earlier.number;
    if (!earlier.files_missing) {
      state.skipped = true;
      finish(ticket);
      return;
    }
    // Numbered by a run that ended before its files were made.
    state.remade = true;
    state.outcome.number = state.number;
    state.outcome.path = earlier.path;
    state.outcome.room = earlier.room;
    if (earlier.unreadable.empty()) {
      ready_.push_back({std::move(earlier.remake), state.number, ticket});
    } else {
      state.outcome.problems.push_back(std::move(earlier.unreadable));
      finish(ticket);
    }
  }

  // The room held by the lines in hand numbered (or made again) and not yet done.
  room_held held_room() const {
    room_held held;
    for (const line_state& state : in_hand_) {
      if (state.done || state.outcome.room == 0) continue;
      held.bytes += state.outcome.room;
      ++held.invoices;
    }
    return held;
  }

  // Numbers the block gathered, if any: each line numbered goes to the
  // ready jobs, each refused is done.
  void number_block() {
    if (block_.empty()) return;
    std::vector<numbered_line> numbered = steps_.number(block_, held_room());
    for (std::size_t k = 0; k < block_.size(); ++k) {
      const std::size_t ticket = block_tickets_[k];
      line_state& state = in_hand_[ticket - first_ticket_];
      invoice_outcome& outcome = state.outcome;
      outcome = std::move(numbered[k].outcome);
      if (numbered[k].placed) state.where.clear();
      if (outcome.ok) {
        ready_.push_back({std::move(numbered[k].render), outcome.number, ticket});
      } else {
        finish(ticket);
      }
    }
    block_.clear();
    block_tickets_.clear();
    write_ready();
  }

  // Takes in the result of a rendering a worker gave back.
  void collect(render_workers::done rendered) {
    invoice_outcome& outcome = in_hand_[rendered.ticket - first_ticket_].outcome;
    outcome.ok = rendered.result.ok;
    outcome.library_lines = std::move(rendered.result.library_lines);
    outcome.problems = std::move(rendered.result.problems);
    finish(rendered.ticket);
    write_ready();
  }

  // Marks line `ticket` done. A line behind others still rendering is
  // counted now, reported later.
  void finish(std::size_t ticket) {
    line_state& state = in_hand_[ticket - first_ticket_];
    state.done = true;
    if (ticket != first_ticket_) {
      state.stepped = true;
      bar_.step(!state.skipped && !state.outcome.ok);
    }
  }

  // Reports the lines done at the front of those in hand, in order, and
  // lets them go.
  void write_ready() {
    while (!in_hand_.empty() && in_hand_.front().done) {
      write_report(in_hand_.front());
      in_hand_.pop_front();
      ++first_ticket_;
    }
  }

  // Reports one line done, counts it in the summary and on the bar.
  void write_report(const line_state& state) {
    bar_.clear();
    const invoice_outcome& outcome = state.outcome;
    bool line_failed = false;
    if (state.skipped) {
      ++summary_.skipped;
      err_ << state.where << "already issued as invoice " << state.number
           << "; skipped (--again issues it again)\n";
    } else {
      if (state.remade) {
        err_ << state.where << "already issued as invoice " << state.number
             << "; its files were missing and are made again\n";
      }
      write_library_lines(err_, outcome.library_lines);
      for (const std::string& problem : outcome.problems) err_ << state.where << problem << '\n';
      line_failed = !outcome.ok;
    }
    err_ << std::flush;
    if (!state.skipped && outcome.ok) {
      ++(state.remade ? summary_.remade : summary_.issued);
      if (!summary_.output_failed) {
        out_ << outcome.number << '\t' << outcome.path << '\n';
        summary_.output_failed = !options_.output_ok(out_, err_);
      }
    } else if (line_failed) {
      ++summary_.failed;
    }
    if (!state.stepped) bar_.step(line_failed);
  }

  // Reports that the file could not be read to its end.
  void report_read_failure() {
    bar_.clear();
    report(err_, read_failure_);
    summary_.input_failed = true;
    read_failure_.clear();
  }

  const batch_input& input_;
  const batch_steps& steps_;
  batch_workers& workers_;
  std::ostream& out_;
  std::ostream& err_;
  const batch_run_options& options_;
  progress_bar bar_;
  batch_summary summary_;
  std::deque<line_state> in_hand_;
  std::size_t first_ticket_ = 0;  // the ticket of in_hand_.front()
  std::deque<ready_job> ready_;
  batch_lines lines_;
  bool more_ = true;  // lines left in the file
  std::string read_failure_;
  std::vector<batch_line> block_;
  std::vector<std::size_t> block_tickets_;
};

}  // namespace

batch_summary run_batch_lines(const batch_input& input, const batch_steps& steps, batch_workers& workers,
                              std::ostream& out, std::ostream& err, const batch_run_options& options) {
  return batch_run(input, steps, workers, out, err, options).run();
}

std::string summary_line(const std::string& file, const batch_summary& summary) {
  std::ostringstream line;
  line << file << ": issued " << summary.issued << ", failed " << summary.failed;
  if (summary.skipped > 0) line << ", skipped " << summary.skipped << " already issued";
  if (summary.remade > 0) line << ", made again " << summary.remade;
  if (summary.signal != 0) line << "; stopped by signal " << summary.signal;
  line << '\n';
  return line.str();
}

int batch_status(const batch_summary& summary) {
  if (summary.signal != 0) return stopped_status(summary.signal);
  return summary.failed == 0 && !summary.output_failed && !summary.input_failed ? exit_ok : exit_failed;
}

}  // namespace qalo::invoice_tool
