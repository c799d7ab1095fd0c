#include "qalo-invoice/issue/render_workers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qalo/test_support/temp_dir.h"

namespace qalo::invoice_tool {
namespace {

// The jobs of these tests: "echo TEXT" gives back TEXT as its library
// lines and the pid of the process that ran it as its problem; "stderr"
// writes on standard error as a converter would; "kill" and "exit" end
// the worker mid-job.
invoice_outcome run_job(const std::string& job) {
  invoice_outcome result;
  if (job.rfind("echo ", 0) == 0) {
    result.ok = true;
    result.library_lines = job.substr(5);
  } else if (job == "stderr") {
    const char text[] = "converter: warning\n";
    EXPECT_EQ(::write(STDERR_FILENO, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    result.ok = true;
    result.library_lines = "library line\n";
  } else if (job == "kill") {
    ::kill(::getpid(), SIGKILL);
  } else if (job == "exit") {
    ::_exit(3);
  }
  result.problems.push_back(std::to_string(::getpid()));
  return result;
}

// Starts each job as the workers have room, and gives back every result
// by the ticket it was started with (the job's index).
std::map<std::size_t, invoice_outcome> run_all(render_workers& workers, const std::vector<std::string>& jobs) {
  std::map<std::size_t, invoice_outcome> results;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    while (!workers.has_room()) {
      render_workers::done d = workers.wait();
      results[d.ticket] = d.result;
    }
    workers.start(jobs[i], 16671 + i, i);
  }
  while (workers.busy() > 0) {
    render_workers::done d = workers.wait();
    EXPECT_EQ(results.count(d.ticket), 0u) << "ticket " << d.ticket << " given back twice";
    results[d.ticket] = d.result;
  }
  return results;
}

// Each worker renders many jobs, one at a time, and every job's result
// comes back with its own ticket, large ones whole.
TEST(RenderWorkers, WorkersLiveForTheRun) {
  const std::string large(1 << 20, 'x');  // larger than a socket's buffer
  for (std::size_t limit : {1, 3}) {
    SCOPED_TRACE(std::to_string(limit) + " at once");
    std::vector<std::string> jobs;
    for (int i = 0; i < 30; ++i) jobs.push_back("echo line " + std::to_string(i) + "\n");
    jobs.push_back("echo " + large);
    render_workers workers(render_mode::svg_only, limit, run_job);
    std::map<std::size_t, invoice_outcome> results = run_all(workers, jobs);
    ASSERT_EQ(results.size(), jobs.size());
    std::set<std::string> processes;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const invoice_outcome& result = results[i];
      EXPECT_TRUE(result.ok);
      EXPECT_EQ(result.library_lines, jobs[i].substr(5));
      ASSERT_EQ(result.problems.size(), 1u);
      processes.insert(result.problems[0]);
    }
    EXPECT_EQ(processes.count(std::to_string(::getpid())), 0u) << "a job ran in the test's process";
    EXPECT_LE(processes.size(), limit);
  }
}

// What a job writes on standard error comes at the head of its library
// lines, and only with that job, though the same worker renders the next.
TEST(RenderWorkers, StandardErrorComesBackWithItsJob) {
  render_workers workers(render_mode::pdf, 1, run_job);
  std::map<std::size_t, invoice_outcome> results = run_all(workers, {"stderr", "echo after\n", "stderr"});
  EXPECT_EQ(results[0].library_lines, "converter: warning\nlibrary line\n");
  EXPECT_EQ(results[1].library_lines, "after\n");
  EXPECT_EQ(results[2].library_lines, "converter: warning\nlibrary line\n");
  EXPECT_EQ(results[0].problems, results[2].problems) << "not the same worker";
}

struct death_case {
  const char* job;
  render_mode mode;
  const char* problem;
};

// A worker that dies mid-job gives that job why no file was made; the job
// beside it and those after it are rendered, the latter by a new worker.
TEST(RenderWorkers, AWorkerThatDiesMidJobFailsThatJobAlone) {
  const death_case cases[] = {
      {"kill", render_mode::pdf,
       "invoice 16672 is issued and in the ledger, but its PDF was not made: its rendering process was killed by "
       "signal 9"},
      {"kill", render_mode::svg_only,
       "invoice 16672 is issued and in the ledger, but its SVG was not made: its rendering process was killed by "
       "signal 9"},
      {"exit", render_mode::pdf,
       "invoice 16672 is issued and in the ledger, but its PDF was not made: its rendering process failed"},
  };
  for (const death_case& c : cases) {
    for (std::size_t limit : {1, 2}) {
      SCOPED_TRACE(std::string(c.job) + ", " + std::to_string(limit) + " at once");
      render_workers workers(c.mode, limit, run_job);
      std::map<std::size_t, invoice_outcome> results = run_all(workers, {"echo before\n", c.job, "echo after\n"});
      EXPECT_TRUE(results[0].ok);
      EXPECT_FALSE(results[1].ok);
      EXPECT_EQ(results[1].library_lines, "");
      EXPECT_EQ(results[1].problems, std::vector<std::string>{c.problem});
      EXPECT_TRUE(results[2].ok);
      EXPECT_EQ(results[2].library_lines, "after\n");
      if (limit == 1) {
        EXPECT_NE(results[0].problems, results[2].problems) << "the dead worker rendered again";
      }
    }
  }
}

// No descriptor left for a worker's socket: no worker can be started, and
// the jobs run in this process instead.
TEST(RenderWorkers, WithoutAWorkerTheJobsRunHere) {
  render_workers workers(render_mode::pdf, 2, run_job);
  std::map<std::size_t, invoice_outcome> results;
  {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest_free = ::dup(STDIN_FILENO);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    struct rlimit none_left = saved;
    none_left.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none_left), 0);
    results = run_all(workers, {"echo one\n", "echo two\n", "echo three\n"});
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  }
  ASSERT_EQ(results.size(), 3u);
  const std::vector<std::string> here{std::to_string(::getpid())};
  EXPECT_EQ(results[0].library_lines, "one\n");
  EXPECT_EQ(results[1].library_lines, "two\n");
  EXPECT_EQ(results[2].library_lines, "three\n");
  for (auto& [ticket, result] : results) {
    EXPECT_TRUE(result.ok) << ticket;
    EXPECT_EQ(result.problems, here) << ticket;
  }
  // Once descriptors are there again, workers are.
  results = run_all(workers, {"echo four\n"});
  EXPECT_NE(results[0].problems, here);
}

// The pipe a "slow" job of WaitsForTheJobsInHand reads to its end before it
// makes its file.
int slow_pipe[2] = {-1, -1};

invoice_outcome run_slow_job(const std::string& path) {
  ::close(slow_pipe[1]);
  char byte;
  while (::read(slow_pipe[0], &byte, 1) > 0) {
  }
  invoice_outcome result;
  result.ok = ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600)) == 0;
  return result;
}

// Ending the workers lets each finish the job it has: its file is there
// once the destructor returns.
TEST(RenderWorkers, EndingWaitsForTheJobsInHand) {
  test_support::temp_dir dir("qalo-render-workers");
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::string path = dir.path() + "/made";
  ASSERT_EQ(::pipe(slow_pipe), 0);
  {
    render_workers workers(render_mode::pdf, 1, run_slow_job);
    workers.start(path, 16671, 0);
    // The worker has the job; with this end closed it may finish it.
    ::close(slow_pipe[1]);
  }
  ::close(slow_pipe[0]);
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << "the job was cut off";
}

// The stage the jobs of StagesGoWithTheirWorkers render in, one per
// process as an issuer's is.
render_stage* job_stage = nullptr;

// Readies the stage in the outbox the job names; its path comes back as
// the library lines.
invoice_outcome run_staged_job(const std::string& outbox) {
  invoice_outcome result;
  std::string failure = job_stage->ready(outbox, "<svg/>");
  result.ok = failure.empty();
  result.library_lines = failure.empty() ? job_stage->path() : failure;
  return result;
}

// A worker that ends removes the stages it made, while the run holds the
// home; a stage of the run's own process is left to it.
TEST(RenderWorkers, StagesGoWithTheirWorkers) {
  test_support::temp_dir dir("qalo-render-workers");
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::string outbox = dir.path() + "/outbox";
  render_stage stage;
  job_stage = &stage;
  std::set<std::string> stages;
  {
    render_workers workers(render_mode::svg_only, 2, run_staged_job);
    std::map<std::size_t, invoice_outcome> results = run_all(workers, std::vector<std::string>(6, outbox));
    for (const auto& [ticket, result] : results) {
      EXPECT_TRUE(result.ok) << result.library_lines;
      stages.insert(result.library_lines);
    }
    EXPECT_EQ(stages.size(), 2u) << "one stage per worker, reused for its jobs";
    for (const std::string& path : stages) EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
  }
  for (const std::string& path : stages) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(stage.path(), "");
  ASSERT_EQ(run_staged_job(outbox).library_lines, stage.path());
  EXPECT_TRUE(std::filesystem::is_directory(stage.path()));
  job_stage = nullptr;
}

}  // namespace
}  // namespace qalo::invoice_tool
