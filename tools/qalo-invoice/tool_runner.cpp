/*
 * Starts programs with posix_spawnp and collects their output through files in a temporary
 * directory. spawn() sets up the descriptors and the environment, and reap() waits for the end
 * before it reads the files back, so the capture directory has to outlive both. Foreground runs
 * keep that directory in a local variable, while tool_process owns one for as long as the object
 * lives. Failures to start or to wait are thrown; the program's own exit status is returned.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace qalo::invoice_tool::testing {
namespace {

// Whether "NAME=..." sets a variable that one of `settings` sets too.
bool overridden(const char* variable, const std::vector<std::string>& settings) {
  for (const std::string& setting : settings) {
    // The compared length includes the '=', so the setting "A=1" matches "A=2" but not "AB=2".
    // Each setting therefore needs its '='.
    std::size_t name_end = setting.find('=') + 1;
    if (std::strncmp(variable, setting.c_str(), name_end) == 0) return true;
  }
  return false;
}

std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // 13 is the length of "QALO_INVOICE_". Variables that `extra` sets are left out as well, so
    // that the child does not get two entries for one name.
    if (std::strncmp(*e, "QALO_INVOICE_", 13) != 0 && !overridden(*e, extra)) env.emplace_back(*e);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers lead into `strings`, which must stay alive and unchanged while they are in use; the
// closing null ends the list, as the spawn call requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Spawns `argv` with standard output (and standard error unless
// `stderr_fd` >= 0 replaces it) going to files in `capture`.
pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& env, int stderr_fd,
            const std::string& capture) {
  std::string out_path = capture + "/out";
  std::string err_path = capture + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // With a descriptor given, no "err" file is made, and reap() then finds nothing to read and
  // leaves `err` empty.
  if (stderr_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stderr_fd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  std::vector<std::string> env_strings = child_environment(env);
  std::vector<char*> argv_p = pointers(argv);
  std::vector<char*> env_p = pointers(env_strings);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv_p[0], &actions, nullptr, argv_p.data(), env_p.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so `rc` is used here and not errno.
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  return pid;
}

run_result reap(pid_t pid, const std::string& capture) {
  int wstatus = 0;
  // A signal handled by the test process can interrupt the wait, which says nothing about the
  // child, so the wait is simply repeated.
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("cannot wait: ") + std::strerror(errno));
  }
  run_result result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  result.out = read_file(capture + "/out").value_or("");
  result.err = read_file(capture + "/err").value_or("");
  return result;
}

// `capture` is removed on return, by which time reap() has copied both outputs into the result.
run_result spawn_and_wait(std::vector<std::string> argv, const std::vector<std::string>& env, int stderr_fd) {
  temp_dir capture;
  return reap(spawn(std::move(argv), env, stderr_fd, capture.path()), capture.path());
}

// The built tool with `args`.
std::vector<std::string> tool_argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv{QALO_INVOICE_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

std::string tool_path() { return QALO_INVOICE_TOOL; }

run_result run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  return spawn_and_wait(argv, env, -1);
}

run_result run_tool(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return run_program(tool_argv(args), env);
}

run_result run_tool_on_terminal(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no terminal");
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) throw std::runtime_error("no terminal");
  // The slave side stays open here until the run is over, and only then is the master read.
  run_result result = spawn_and_wait(tool_argv(args), env, slave);
  close(slave);
  // The tool has ended, so everything it wrote is waiting in the terminal.
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  // Reading stops at the first result that is not positive, which in non-blocking mode includes an
  // empty terminal.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) result.err.append(buffer, static_cast<std::size_t>(n));
  close(master);
  return result;
}

// The directory must exist before the spawn, as the child's output files are created in it. If the
// spawn throws, the member still removes it.
tool_process::tool_process(const std::vector<std::string>& args, const std::vector<std::string>& env)
    : capture_(std::make_unique<temp_dir>()) {
  pid_ = spawn(tool_argv(args), env, -1, capture_->path());
}

tool_process::~tool_process() {
  // A positive pid_ means the process has not been reaped yet. The body finishes before capture_
  // is destroyed, so the directory goes only after the process has ended.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int ignored = 0;
    while (waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
    }
  }
}

void tool_process::send(int signal) const {
  // The guard matters after wait(), when pid_ is -1: kill() takes -1 to mean every process it may
  // signal.
  if (pid_ > 0) ::kill(pid_, signal);
}

run_result tool_process::wait() {
  run_result result = reap(pid_, capture_->path());
  // Once reaped, the number may be given to another process, so it is forgotten here and neither
  // send() nor the destructor can hit a stranger.
  pid_ = -1;
  return result;
}

temp_dir::temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qalo-invoice-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the real name is in `pattern` only after the call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

temp_dir::~temp_dir() {
  std::error_code ignored;
  // The overload with an error code is used so that a failed removal does not throw out of the
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  // An empty file gives an empty string, not nullopt.
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // One check covers all: a failed open or write leaves the stream in a failed state, and the
  // flush brings out errors in buffered data.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// stat() follows symbolic links, so a link whose target is gone counts as absent, while a
// directory counts as present.
bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string pdf_text(const std::string& path) {
  run_result r = run_program({"pdftotext", path, "-"});
  if (r.status != 0) throw std::runtime_error("pdftotext failed on " + path + ": " + r.err);
  return r.out;
}

}  // namespace qalo::invoice_tool::testing
