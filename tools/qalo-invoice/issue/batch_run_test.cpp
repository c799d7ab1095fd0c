#include "qalo-invoice/issue/batch_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "qalo-invoice/issue/batch_input.h"

namespace qalo::invoice_tool {
namespace {

// A batch file whose data lines say what the stand-in steps do with them:
// "new" is numbered and rendered, "refused" fails before it is numbered,
// "fails" is numbered but its rendering fails, "skipped" was issued whole
// by an earlier run (as invoice 7), "remade" was issued by one (as invoice
// 8) but its files are missing, "unreadable" was issued by one (as invoice
// 9) whose ledger entry cannot be read now.
batch_input batch_of(const std::vector<std::string>& data_lines) {
  std::string content = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n";
  for (const std::string& line : data_lines) content += line + "\n";
  batch_read read = parse_batch("orders.tsv", content);
  EXPECT_TRUE(read.usable());
  return read.input;
}

// The pipe by which a "releases" job lets a "held" one finish.
int held_pipe[2] = {-1, -1};

// The stand-in steps' jobs: "ok", "fails N", whose rendering of invoice N
// fails, and "held" and "releases" (for workers in processes of their
// own), the former rendered once the latter is.
invoice_outcome render_job(const std::string& job) {
  invoice_outcome result;
  char byte = 0;
  if (job == "held") {
    result.ok = ::read(held_pipe[0], &byte, 1) == 1;
  } else if (job == "releases") {
    result.ok = ::write(held_pipe[1], &byte, 1) == 1;
  } else if (job.rfind("fails ", 0) == 0) {
    result.library_lines = "converter: broken\n";
    result.problems = {"invoice " + job.substr(6) + " is issued and in the ledger, but its PDF was not made"};
  } else {
    EXPECT_EQ(job, "ok");
    result.ok = true;
  }
  return result;
}

// The steps of a run, numbering from 100 in the order they are asked, each
// invoice's files given 1000 bytes (an earlier one's made again 500), with
// a log of what was asked.
struct fake_steps {
  explicit fake_steps(const batch_input& batch) : input(batch) {}
  const batch_input& input;
  std::uint64_t next = 100;
  std::vector<std::size_t> numbered;  // the line numbers number() was asked for
  std::vector<std::size_t> blocks;    // the size of each block it was asked for
  std::vector<room_held> held;        // the room held as each block was asked for
  std::function<void()> after_number = [] {};
  std::function<void()> after_earlier = [] {};

  batch_steps steps() {
    batch_steps s;
    s.earlier = [this](const batch_line& given) -> std::optional<earlier_issue> {
      after_earlier();
      const std::string& line = given.text;
      if (line == "skipped") return earlier_issue{7, false, "", "", ""};
      if (line == "remade") return earlier_issue{8, true, "out/8.pdf", "ok", "", 500};
      if (line == "unreadable") return earlier_issue{9, true, "", "", "ledger line 3: unable to parse"};
      return std::nullopt;
    };
    s.number = [this](const std::vector<batch_line>& block, const room_held& kept) {
      blocks.push_back(block.size());
      held.push_back(kept);
      std::vector<numbered_line> results;
      for (const batch_line& given : block) results.push_back(number_one(given));
      return results;
    };
    s.render = render_job;
    return s;
  }

  numbered_line number_one(const batch_line& given) {
    numbered.push_back(given.number);
    numbered_line result;
    const std::string& line = given.text;
    if (line == "refused") {
      result.outcome.problems = {"subtotal: not a number"};
    } else {
      const std::uint64_t number = next++;
      result.outcome.ok = true;
      result.outcome.number = number;
      result.outcome.path = "out/" + std::to_string(number) + ".pdf";
      result.outcome.room = 1000;
      result.render = line == "fails"                         ? "fails " + std::to_string(number)
                      : line == "held" || line == "releases" ? line
                                                             : "ok";
    }
    after_number();
    return result;
  }
};

// Workers that render in this process and end their jobs first in, first
// out, or last in, first out, so that later lines finish before earlier ones.
class fake_workers : public batch_workers {
 public:
  fake_workers(std::size_t limit, bool last_first) : limit_(limit), last_first_(last_first) {}
  std::size_t busy() const override { return started_.size(); }
  bool has_room() const override { return started_.size() < limit_; }
  void start(const std::string& job, std::uint64_t number, std::size_t ticket) override {
    EXPECT_TRUE(has_room()) << "invoice " << number << " started beyond the limit";
    started_.push_back({ticket, job});
  }
  render_workers::done wait() override {
    EXPECT_FALSE(started_.empty());
    auto it = last_first_ ? started_.end() - 1 : started_.begin();
    render_workers::done done{it->ticket, render_job(it->text)};
    started_.erase(it);
    return done;
  }
 private:
  struct job {
    std::size_t ticket;
    std::string text;
  };
  std::size_t limit_;
  bool last_first_;
  std::vector<job> started_;
};

struct run_result {
  std::string out, err;
  batch_summary summary;
};

// Runs `input` with `options`, but for its stop signal (`stop`, by default
// none) and a standard output that takes everything.
run_result run(const batch_input& input, fake_steps& steps, batch_workers& workers, batch_run_options options = {},
               std::function<int()> stop = [] { return 0; }) {
  options.stop_signal = std::move(stop);
  options.output_ok = [](std::ostream&, std::ostream&) { return true; };
  std::ostringstream out, err;
  run_result r;
  r.summary = run_batch_lines(input, steps.steps(), workers, out, err, options);
  r.out = out.str();
  r.err = err.str();
  return r;
}

struct run_case {
  const char* what;
  std::vector<std::string> lines;
  std::string out, err, summary;
  int status;
};

// Whatever the number of workers and the order they finish in, the lines
// are numbered and reported in file order.
TEST(BatchRun, ReportsInFileOrderWhateverTheWorkers) {
  const run_case cases[] = {
      {"only the header", {}, "", "", "orders.tsv: issued 0, failed 0\n", 0},
      {"all issued",
       {"new", "new", "new"},
       "100\tout/100.pdf\n101\tout/101.pdf\n102\tout/102.pdf\n",
       "",
       "orders.tsv: issued 3, failed 0\n",
       0},
      {"empty lines are no invoices, but count in line numbers",
       {"", "refused", "", "new"},
       "100\tout/100.pdf\n",
       "orders.tsv:3: subtotal: not a number\n",
       "orders.tsv: issued 1, failed 1\n",
       1},
      {"all skipped",
       {"skipped", "skipped"},
       "",
       "orders.tsv:2: already issued as invoice 7; skipped (--again issues it again)\n"
       "orders.tsv:3: already issued as invoice 7; skipped (--again issues it again)\n",
       "orders.tsv: issued 0, failed 0, skipped 2 already issued\n",
       0},
      {"every kind of line",
       {"new", "refused", "new", "", "skipped", "fails", "remade", "new"},
       "100\tout/100.pdf\n101\tout/101.pdf\n8\tout/8.pdf\n103\tout/103.pdf\n",
       "orders.tsv:3: subtotal: not a number\n"
       "orders.tsv:6: already issued as invoice 7; skipped (--again issues it again)\n"
       "converter: broken\n"
       "orders.tsv:7: invoice 102 is issued and in the ledger, but its PDF was not made\n"
       "orders.tsv:8: already issued as invoice 8; its files were missing and are made again\n",
       "orders.tsv: issued 3, failed 2, skipped 1 already issued, made again 1\n",
       1},
      {"an earlier entry that cannot be read fails at once",
       {"new", "unreadable", "new"},
       "100\tout/100.pdf\n101\tout/101.pdf\n",
       "orders.tsv:3: already issued as invoice 9; its files were missing and are made again\n"
       "orders.tsv:3: ledger line 3: unable to parse\n",
       "orders.tsv: issued 2, failed 1\n",
       1},
  };
  for (const run_case& c : cases) {
    const batch_input input = batch_of(c.lines);
    for (std::size_t limit : {1, 2, 3, 8}) {
      for (bool last_first : {false, true}) {
        for (std::size_t block : {1, 2, 5}) {
          SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(limit) + " at once" +
                       (last_first ? ", last first" : "") + ", blocks of " + std::to_string(block));
          fake_steps steps(input);
          fake_workers workers(limit, last_first);
          batch_run_options options;
          options.block = block;
          run_result r = run(input, steps, workers, options);
          EXPECT_EQ(r.out, c.out);
          EXPECT_EQ(r.err, c.err);
          EXPECT_EQ(summary_line("orders.tsv", r.summary), c.summary);
          EXPECT_EQ(batch_status(r.summary), c.status);
          EXPECT_TRUE(std::is_sorted(steps.numbered.begin(), steps.numbered.end()));
          for (std::size_t size : steps.blocks) EXPECT_LE(size, block);
        }
      }
    }
  }
}

// Each block is numbered beside the room of the invoices numbered or made
// again before it whose rendering has not ended, so that their files still
// find room.
TEST(BatchRun, NumbersEachBlockBesideTheRoomOfTheInvoicesInFlight) {
  struct held_case {
    const char* what;
    std::vector<std::string> lines;
    std::size_t limit, block;
    std::vector<std::pair<unsigned long long, std::size_t>> held;  // bytes and invoices, block by block
  };
  const held_case cases[] = {
      {"nothing before the first block", {"new", "new"}, 2, 2, {{0, 0}}},
      {"one worker's invoice still rendering",
       {"new", "new", "new", "new", "new", "new"},
       2,
       2,
       {{0, 0}, {1000, 1}, {1000, 1}}},
      {"an earlier invoice made again", {"remade", "new"}, 1, 1, {{500, 1}}},
      {"a refused line holds nothing", {"refused", "new", "new"}, 2, 1, {{0, 0}, {0, 0}, {1000, 1}}},
  };
  for (const held_case& c : cases) {
    SCOPED_TRACE(c.what);
    const batch_input input = batch_of(c.lines);
    fake_steps steps(input);
    fake_workers workers(c.limit, false);
    batch_run_options options;
    options.block = c.block;
    run(input, steps, workers, options);
    std::vector<std::pair<unsigned long long, std::size_t>> held;
    for (const room_held& kept : steps.held) held.emplace_back(kept.bytes, kept.invoices);
    EXPECT_EQ(held, c.held);
  }
}

// With workers in processes of their own, a line rendered after the one
// below it is still reported first.
TEST(BatchRun, ForkedWorkersReportInFileOrder) {
  const batch_input input = batch_of({"held", "releases", "fails", "new"});
  ASSERT_EQ(::pipe(held_pipe), 0);
  fake_steps steps(input);
  {
    forked_workers workers(render_mode::pdf, 2, render_job);
    run_result r = run(input, steps, workers);
    EXPECT_EQ(r.out, "100\tout/100.pdf\n101\tout/101.pdf\n103\tout/103.pdf\n");
    EXPECT_EQ(r.err,
              "converter: broken\n"
              "orders.tsv:4: invoice 102 is issued and in the ledger, but its PDF was not made\n");
    EXPECT_EQ(summary_line("orders.tsv", r.summary), "orders.tsv: issued 3, failed 1\n");
  }
  ::close(held_pipe[0]);
  ::close(held_pipe[1]);
}

// A stop signal noted while lines are in hand: no further line is taken
// up; those in hand are finished and reported, and the summary says so.
TEST(BatchRun, StopTakesNoNewLineAndFinishesThoseInHand) {
  const batch_input input = batch_of({"new", "new", "new", "new", "new"});
  for (std::size_t limit : {1, 3}) {
    SCOPED_TRACE(std::to_string(limit) + " at once");
    fake_steps steps(input);
    int signal = 0;
    steps.after_number = [&] {
      if (steps.numbered.size() == 2) signal = 15;
    };
    fake_workers workers(limit, true);
    run_result r = run(input, steps, workers, {}, [&] { return signal; });
    EXPECT_EQ(steps.numbered, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(r.out, "100\tout/100.pdf\n101\tout/101.pdf\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(summary_line("orders.tsv", r.summary), "orders.tsv: issued 2, failed 0; stopped by signal 15\n");
    EXPECT_EQ(batch_status(r.summary), 143);
  }
}

// A signal that comes after the last line was taken still ends the run
// as stopped, every line issued.
TEST(BatchRun, SignalAfterTheLastLineStillCounts) {
  const batch_input input = batch_of({"new", "new"});
  fake_steps steps(input);
  int signal = 0;
  steps.after_number = [&] {
    if (steps.numbered.size() == 2) signal = 1;
  };
  fake_workers workers(1, false);
  run_result r = run(input, steps, workers, {}, [&] { return signal; });
  EXPECT_EQ(r.out, "100\tout/100.pdf\n101\tout/101.pdf\n");
  EXPECT_EQ(summary_line("orders.tsv", r.summary), "orders.tsv: issued 2, failed 0; stopped by signal 1\n");
  EXPECT_EQ(batch_status(r.summary), 129);
}

// A stop signal noted while a block is gathered: the lines taken up are
// numbered as one block, finished and reported; nothing more is taken up.
TEST(BatchRun, StopMidBlockFinishesTheBlockInHand) {
  const batch_input input = batch_of({"new", "new", "new", "new", "new", "new"});
  for (std::size_t limit : {1, 3}) {
    SCOPED_TRACE(std::to_string(limit) + " at once");
    fake_steps steps(input);
    int signal = 0, looked_up = 0;
    steps.after_earlier = [&] {
      if (++looked_up == 2) signal = 2;
    };
    fake_workers workers(limit, false);
    batch_run_options options;
    options.block = 4;
    run_result r = run(input, steps, workers, options, [&] { return signal; });
    EXPECT_EQ(steps.blocks, (std::vector<std::size_t>{2}));
    EXPECT_EQ(steps.numbered, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(r.out, "100\tout/100.pdf\n101\tout/101.pdf\n");
    EXPECT_EQ(summary_line("orders.tsv", r.summary), "orders.tsv: issued 2, failed 0; stopped by signal 2\n");
    EXPECT_EQ(batch_status(r.summary), 130);
  }
}

// Blocks are as large as allowed, each numbered once every line before it
// is with the workers and one of them is free.
TEST(BatchRun, BlocksUpToTheBound) {
  const batch_input input = batch_of({"new", "new", "skipped", "new", "new", "new", "new", "new"});
  fake_steps steps(input);
  std::size_t most_busy = 0;
  fake_workers workers(2, false);
  steps.after_number = [&] { most_busy = std::max(most_busy, workers.busy()); };
  batch_run_options options;
  options.block = 3;
  run_result r = run(input, steps, workers, options);
  EXPECT_EQ(steps.blocks, (std::vector<std::size_t>{3, 3, 1}));
  EXPECT_EQ(steps.numbered, (std::vector<std::size_t>{2, 3, 5, 6, 7, 8, 9}));
  EXPECT_EQ(summary_line("orders.tsv", r.summary), "orders.tsv: issued 7, failed 0, skipped 1 already issued\n");
  // A later block is numbered once a worker is free, while the other
  // still renders a line of the block before.
  EXPECT_EQ(most_busy, 1u);
}

// Standard output that fails: no further line is taken up, those in hand
// (the block numbered since) are finished and counted, and no more numbers
// are written.
TEST(BatchRun, FailedOutputTakesNoNewLine) {
  const batch_input input = batch_of({"new", "new", "fails", "new", "new", "new"});
  fake_steps steps(input);
  // First in, first out: the first line's report comes once the second
  // block is numbered, the first rendering being the one waited for.
  fake_workers workers(3, false);
  std::ostringstream out, err;
  batch_run_options options;
  options.block = 2;
  options.stop_signal = [] { return 0; };
  int checks = 0;
  options.output_ok = [&](std::ostream&, std::ostream& to) {
    ++checks;
    to << "qalo-invoice: standard output was closed\n";
    return false;
  };
  batch_summary summary = run_batch_lines(input, steps.steps(), workers, out, err, options);
  EXPECT_EQ(steps.numbered, (std::vector<std::size_t>{2, 3, 4, 5}));
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(out.str(), "100\tout/100.pdf\n");
  EXPECT_EQ(err.str(),
            "qalo-invoice: standard output was closed\n"
            "converter: broken\n"
            "orders.tsv:4: invoice 102 is issued and in the ledger, but its PDF was not made\n");
  EXPECT_EQ(summary_line("orders.tsv", summary), "orders.tsv: issued 3, failed 1\n");
  EXPECT_TRUE(summary.output_failed);
  EXPECT_EQ(batch_status(summary), 1);
}

// A file that cannot be read to its end: the lines before are finished and
// reported, then why, and the run fails.
TEST(BatchRun, AFileThatEndsBadlyFailsTheRun) {
  const batch_input input = batch_of({"new", "new"});
  const std::string changed = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\nnew\nnot new\n";
  ASSERT_EQ(::pwrite(input.file.fd(), changed.data(), changed.size(), 0), static_cast<ssize_t>(changed.size()));
  fake_steps steps(input);
  fake_workers workers(2, false);
  run_result r = run(input, steps, workers);
  EXPECT_EQ(r.out, "100\tout/100.pdf\n");
  EXPECT_EQ(r.err, "qalo-invoice: orders.tsv: changed while it was read\n");
  EXPECT_EQ(summary_line("orders.tsv", r.summary), "orders.tsv: issued 1, failed 0\n");
  EXPECT_EQ(batch_status(r.summary), 1);
}

// What a terminal shows of `text`: a carriage return goes back to the
// start of the line, and what follows overwrites it.
std::vector<std::string> screen_of(const std::string& text) {
  std::vector<std::string> screen(1);
  std::size_t column = 0;
  for (char c : text) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      screen.emplace_back();
      column = 0;
    } else {
      std::string& line = screen.back();
      if (column < line.size()) line[column] = c; else line += c;
      ++column;
    }
  }
  return screen;
}

// The bar counts every line, those done behind a line still rendering
// too, and is wiped before each report, so that a terminal shows the
// reports alone, and nothing once the run is over.
TEST(BatchRun, ProgressBarLeavesTheReportsWhole) {
  const batch_input input = batch_of({"new", "refused", "fails", "skipped", "new"});
  fake_steps steps(input);
  fake_workers workers(3, true);
  batch_run_options options;
  options.progress = true;
  auto now = progress_bar::clock::time_point{};
  options.now = [&now] { return now += std::chrono::seconds(1); };
  run_result r = run(input, steps, workers, options);
  EXPECT_NE(r.err.find("] 5/5 (2 failed)"), std::string::npos) << r.err;
  std::vector<std::string> shown = screen_of(r.err);
  for (std::string& line : shown) line.erase(line.find_last_not_of(' ') + 1);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "orders.tsv:3: subtotal: not a number",
                       "converter: broken",
                       "orders.tsv:4: invoice 101 is issued and in the ledger, but its PDF was not made",
                       "orders.tsv:5: already issued as invoice 7; skipped (--again issues it again)",
                       "",
                   }));
}

}  // namespace
}  // namespace qalo::invoice_tool
