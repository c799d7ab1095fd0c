/*
 * Starts programs with posix_spawnp, their standard streams on files in a temporary directory or
 * on the caller's descriptors, and turns their end into a process_result. Both ways of running
 * share spawn(), which prepares input, streams and environment, and reap(), which waits and then
 * reads the captured files. run_process() does the two in one call; background_process keeps the
 * pid and the directory between them. A pid_ above zero means there is still a child to reap, and
 * the other methods rely on that.
 */
#include "qalo/test_support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "qalo/test_support/files.h"
#include "qalo/test_support/temp_dir.h"

extern char** environ;

namespace qalo::test_support {
namespace {

bool starts_with(const char* text, const std::string& prefix) {
  return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

// Whether the inherited "NAME=VALUE" is replaced by one of `settings` or
// dropped by one of `prefixes`.
bool left_out(const char* variable, const process_options& options) {
  for (const std::string& prefix : options.drop_env_prefixes) {
    if (starts_with(variable, prefix)) return true;
  }
  for (const std::string& setting : options.env) {
    const std::size_t eq = setting.find('=');
    // The "=" is part of the comparison, so setting "PATH=/x" replaces "PATH=/bin" but leaves
    // "PATHS=1" alone.
    if (eq != std::string::npos && starts_with(variable, setting.substr(0, eq + 1))) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> child_environment(const process_options& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!left_out(*e, options)) env.emplace_back(*e);
  }
  // Settings are added after the filtering, so a prefix in drop_env_prefixes removes inherited
  // variables but not a setting given here.
  env.insert(env.end(), options.env.begin(), options.env.end());
  return env;
}

namespace {

// The result points into `strings`, which must outlive it unchanged. The closing null is how the
// exec family finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Starts `argv` with its standard streams on files in `capture`; the pid,
// or -1 with `failure` set.
pid_t spawn(std::vector<std::string> argv, const process_options& options, const std::string& capture,
            std::string& failure) {
  if (argv.empty()) {
    failure = "no program to run";
    return -1;
  }
  const std::string in_path = capture + "/in";
  const std::string out_path = capture + "/out";
  const std::string err_path = capture + "/err";
  if (options.input && !write_file(in_path, *options.input)) {
    failure = "cannot write the standard input to " + in_path;
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, options.input ? in_path.c_str() : "/dev/null", O_RDONLY, 0);
  if (options.out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, options.out_fd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (options.err_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, options.err_fd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // Kept in a local because env_p points into these strings until the spawn call has returned.
  std::vector<std::string> env_strings = child_environment(options);
  std::vector<char*> argv_p = pointers(argv);
  std::vector<char*> env_p = pointers(env_strings);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv_p[0], &actions, nullptr, argv_p.data(), env_p.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so strerror gets rc and not errno.
  if (rc != 0) {
    failure = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

process_result reap(pid_t pid, const std::string& capture) {
  process_result result;
  int wstatus = 0;
  // A signal handled in this process can interrupt the wait without the child having ended, hence
  // the retry on EINTR.
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) {
      result.failure = std::string("cannot wait: ") + std::strerror(errno);
      return result;
    }
  }
  // An exit with code 3 gives status 3 and signal 0; a death by SIGKILL gives status -1 and signal
  // 9.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  // A stream sent to a caller's descriptor has no file here, and its text stays empty.
  result.out = read_file(capture + "/out").value_or("");
  result.err = read_file(capture + "/err").value_or("");
  return result;
}

}  // namespace

process_result run_process(const std::vector<std::string>& argv, const process_options& options) {
  process_result result;
  // Must live until reap() has read the output, since its destructor removes the files.
  const temp_dir capture("qalo-run");
  if (!capture.ok()) {
    result.failure = capture.error();
    return result;
  }
  const pid_t pid = spawn(argv, options, capture.path(), result.failure);
  if (pid < 0) return result;
  return reap(pid, capture.path());
}

background_process::background_process(const std::vector<std::string>& argv, const process_options& options)
    : capture_(std::make_unique<temp_dir>("qalo-run")) {
  if (!capture_->ok()) {
    failure_ = capture_->error();
    return;
  }
  pid_ = spawn(argv, options, capture_->path(), failure_);
}

// The members go after this body, so the child is dead and reaped before its capture directory is
// removed.
background_process::~background_process() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int ignored = 0;
  while (::waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
  }
}

void background_process::send(int signal) const {
  // An ended child keeps its pid until it is reaped, so the signal cannot hit an unrelated
  // process. The check matters too: kill() with -1 would address every process it may signal.
  if (pid_ > 0) ::kill(pid_, signal);
}

bool background_process::finished() const {
  if (pid_ <= 0) return true;
  siginfo_t info{};
  // WNOWAIT leaves the ended process to wait() to collect.
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
    if (errno != EINTR) return true;
  }
  // With WNOHANG, waitid also succeeds when the child is still running; si_pid then stays 0 and
  // the comparison is false.
  return info.si_pid == pid_;
}

std::string background_process::out_so_far() const {
  if (!capture_->ok()) return "";
  return read_file(capture_->path() + "/out").value_or("");
}

std::string background_process::err_so_far() const {
  if (!capture_->ok()) return "";
  return read_file(capture_->path() + "/err").value_or("");
}

process_result background_process::wait() {
  if (pid_ <= 0) {
    process_result result;
    result.failure = failure_.empty() ? "the process has been waited for already" : failure_;
    return result;
  }
  process_result result = reap(pid_, capture_->path());
  // Makes a second wait() report a failure and leaves the destructor nothing to kill, as the pid
  // may now be reused.
  pid_ = -1;
  return result;
}

}  // namespace qalo::test_support
