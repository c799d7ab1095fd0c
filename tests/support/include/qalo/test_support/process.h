#pragma once
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Running programs as child processes, for tests and benchmarks.
namespace qalo::test_support {

class temp_dir;

struct process_result {
  int status = -1;      // the exit status; -1 when the program did not exit normally
  int signal = 0;       // the signal that ended it, when one did
  std::string out;      // everything it wrote on standard output
  std::string err;      // and on standard error, unless that went elsewhere
  std::string failure;  // why it could not be started or waited for; empty when it ran
};

struct process_options {
  // "NAME=VALUE" each, set over the inherited environment.
  std::vector<std::string> env;
  // Inherited variables whose name starts with one of these are left out.
  std::vector<std::string> drop_env_prefixes;
  // Standard input; /dev/null when there is none.
  std::optional<std::string> input;
  // When >= 0, standard error goes to this descriptor instead of being
  // captured.
  int err_fd = -1;
  // When >= 0, standard output goes to this descriptor instead of being
  // captured.
  int out_fd = -1;
};

// The environment a child started with `options` gets: the inherited one,
// less what they drop or replace, and their settings; "NAME=VALUE" each.
std::vector<std::string> child_environment(const process_options& options);

// Runs argv[0] (looked up on PATH when it has no slash) with argv, waits for
// it and collects its exit status and output. argv must not be empty.
process_result run_process(const std::vector<std::string>& argv, const process_options& options = {});

// A program started like run_process() that runs on in the background.
// Its output is collected in files, so it never blocks on a full pipe.
// The destructor kills (SIGKILL) and reaps a process that is still running.
class background_process {
 public:
  background_process(const std::vector<std::string>& argv, const process_options& options = {});
  ~background_process();
  background_process(const background_process&) = delete;
  background_process& operator=(const background_process&) = delete;

  // Why it could not be started; empty when it was.
  const std::string& failure() const { return failure_; }
  // -1 when it was not started or has been waited for.
  pid_t pid() const { return pid_; }
  // Sends `signal` to the process while it has not been waited for.
  void send(int signal) const;
  // Whether it has ended (it is still to be waited for then).
  bool finished() const;
  // What it has written on standard output so far.
  std::string out_so_far() const;
  // What it has written on standard error so far (empty when that goes
  // elsewhere).
  std::string err_so_far() const;
  // Waits for its end and collects its exit status and output; only once.
  process_result wait();

 private:
  std::unique_ptr<temp_dir> capture_;
  pid_t pid_ = -1;
  std::string failure_;
};

}  // namespace qalo::test_support
