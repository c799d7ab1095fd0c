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
  const std::vector<std::string>& lines = input.lines;
  progress_bar bar(err, options.progress, input.data_lines(), options.now);
  batch_summary summary;

  // Lines are numbered in file order and rendered as the workers have
  // room; their reports are written in file order as soon as every line
  // before them is done.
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

  std::size_t i = 1;
  for (;;) {
    for (; i < lines.size() && workers.has_room() && options.stop_signal() == 0 && !summary.output_failed; ++i) {
      if (lines[i].empty()) continue;
      const std::size_t ticket = first_ticket + in_hand.size();
      line_state& state = in_hand.emplace_back();
      state.where = input.name + ":" + std::to_string(i + 1) + ": ";
      if (std::optional<earlier_issue> earlier = steps.earlier(i)) {
        state.number = earlier->number;
        if (earlier->files_missing) {
          // Numbered by a run that ended before its files were made.
          state.remade = true;
          state.outcome.number = state.number;
          state.outcome.path = earlier->path;
          workers.start(earlier->remake, state.number, ticket);
        } else {
          state.skipped = true;
          finish(ticket);
        }
      } else {
        numbered_line numbered = steps.number(i);
        state.outcome = std::move(numbered.outcome);
        if (state.outcome.ok) {
          workers.start(numbered.render, state.outcome.number, ticket);
        } else {
          finish(ticket);
        }
      }
      write_ready();
    }
    if (workers.busy() == 0) break;
    render_workers::done rendered = workers.wait();
    invoice_outcome& outcome = in_hand[rendered.ticket - first_ticket].outcome;
    outcome.ok = rendered.result.ok;
    outcome.library_lines = std::move(rendered.result.library_lines);
    outcome.problems = std::move(rendered.result.problems);
    finish(rendered.ticket);
    write_ready();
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
  return summary.failed == 0 && !summary.output_failed ? exit_ok : exit_failed;
}

}  // namespace qalo::invoice_tool
