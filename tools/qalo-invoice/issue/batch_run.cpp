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

}  // namespace

batch_summary run_batch_lines(const batch_input& input, const batch_steps& steps, batch_workers& workers,
                              std::ostream& out, std::ostream& err, const batch_run_options& options) {
  progress_bar bar(err, options.progress, input.data_lines(), options.now);
  batch_summary summary;

  // Lines are numbered in file order, a block at a time, and rendered as
  // the workers have room; their reports are written in file order as soon
  // as every line before them is done.
  std::deque<line_state> in_hand;
  std::size_t first_ticket = 0;  // the ticket of in_hand.front()
  auto write_ready = [&] {
    while (!in_hand.empty() && in_hand.front().done) {
      line_state& state = in_hand.front();
      bar.clear();
      const invoice_outcome& outcome = state.outcome;
      bool line_failed = false;
      if (state.skipped) {
        ++summary.skipped;
        err << state.where << "already issued as invoice " << state.number
            << "; skipped (--again issues it again)\n";
      } else {
        if (state.remade) {
          err << state.where << "already issued as invoice " << state.number
              << "; its files were missing and are made again\n";
        }
        write_library_lines(err, outcome.library_lines);
        for (const std::string& problem : outcome.problems) err << state.where << problem << '\n';
        line_failed = !outcome.ok;
      }
      err << std::flush;
      if (!state.skipped && outcome.ok) {
        ++(state.remade ? summary.remade : summary.issued);
        if (!summary.output_failed) {
          out << outcome.number << '\t' << outcome.path << '\n';
          summary.output_failed = !options.output_ok(out, err);
        }
      } else if (line_failed) {
        ++summary.failed;
      }
      if (!state.stepped) bar.step(line_failed);
      in_hand.pop_front();
      ++first_ticket;
    }
  };
  auto finish = [&](std::size_t ticket) {
    line_state& state = in_hand[ticket - first_ticket];
    state.done = true;
    // A line behind others still rendering is counted now, reported later.
    if (ticket != first_ticket) {
      state.stepped = true;
      bar.step(!state.skipped && !state.outcome.ok);
    }
  };

  // Numbered (or earlier) lines whose rendering waits for a worker.
  struct ready_job {
    std::string job;
    std::uint64_t number;
    std::size_t ticket;
  };
  std::deque<ready_job> ready;
  const std::size_t bound = options.block > 0 ? options.block : 1;
  batch_lines lines(input);
  bool more = true;  // lines left in the file
  std::string read_failure;
  auto taking = [&] { return more && options.stop_signal() == 0 && !summary.output_failed; };
  std::vector<batch_line> block;
  std::vector<std::size_t> block_tickets;
  for (;;) {
    while (!ready.empty() && workers.has_room()) {
      workers.start(ready.front().job, ready.front().number, ready.front().ticket);
      ready.pop_front();
    }
    // The next block once every line numbered before is with the workers
    // and one of them is free: it is numbered while the others render.
    if (ready.empty() && workers.has_room()) {
      while (block.size() < bound && taking()) {
        batch_line line;
        if (!lines.next(line)) {
          more = false;
          read_failure = lines.failure();
          break;
        }
        const std::size_t ticket = first_ticket + in_hand.size();
        line_state& state = in_hand.emplace_back();
        state.where = input.name + ":" + std::to_string(line.number) + ": ";
        if (std::optional<earlier_issue> earlier = steps.earlier(line)) {
          state.number = earlier->number;
          if (earlier->files_missing) {
            // Numbered by a run that ended before its files were made.
            state.remade = true;
            state.outcome.number = state.number;
            state.outcome.path = earlier->path;
            state.outcome.room = earlier->room;
            if (earlier->unreadable.empty()) {
              ready.push_back({std::move(earlier->remake), state.number, ticket});
            } else {
              state.outcome.problems.push_back(std::move(earlier->unreadable));
              finish(ticket);
            }
          } else {
            state.skipped = true;
            finish(ticket);
          }
        } else {
          block.push_back(std::move(line));
          block_tickets.push_back(ticket);
        }
        write_ready();
      }
      if (!block.empty()) {
        room_held held;
        for (const line_state& state : in_hand) {
          if (state.done || state.outcome.room == 0) continue;
          held.bytes += state.outcome.room;
          ++held.invoices;
        }
        std::vector<numbered_line> numbered = steps.number(block, held);
        for (std::size_t k = 0; k < block.size(); ++k) {
          const std::size_t ticket = block_tickets[k];
          invoice_outcome& outcome = in_hand[ticket - first_ticket].outcome;
          outcome = std::move(numbered[k].outcome);
          if (numbered[k].placed) in_hand[ticket - first_ticket].where.clear();
          if (outcome.ok) {
            ready.push_back({std::move(numbered[k].render), outcome.number, ticket});
          } else {
            finish(ticket);
          }
        }
        block.clear();
        block_tickets.clear();
        write_ready();
      }
      if (!read_failure.empty() && in_hand.empty()) {
        bar.clear();
        report(err, read_failure);
        summary.input_failed = true;
        read_failure.clear();
      }
      if (!ready.empty() && workers.has_room()) continue;
    }
    if (workers.busy() == 0) {
      if (ready.empty() && !taking()) break;
      continue;
    }
    render_workers::done rendered = workers.wait();
    invoice_outcome& outcome = in_hand[rendered.ticket - first_ticket].outcome;
    outcome.ok = rendered.result.ok;
    outcome.library_lines = std::move(rendered.result.library_lines);
    outcome.problems = std::move(rendered.result.problems);
    finish(rendered.ticket);
    write_ready();
  }
  if (!read_failure.empty()) {
    bar.clear();
    report(err, read_failure);
    summary.input_failed = true;
  }
  bar.clear();
  summary.signal = options.stop_signal();
  return summary;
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
