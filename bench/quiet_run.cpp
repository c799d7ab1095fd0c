/*
 * Runs a program as a silent child process and reports its exit status and peak memory, beside
 * helpers that prepare a benchmark's directory, job count and seller. The seller setup goes
 * through the same runner, so its output is discarded too and just success or failure comes back.
 */
#include "quiet_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace qalo::bench {

quiet_run run_quietly(const std::vector<std::string>& args) {
  quiet_run run;
  std::vector<char*> argv;
  // The pointers borrow the strings in `args`, which must hold at least the program; its path is
  // used as given, with no PATH search.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return run;
  int status = 0;
  struct rusage usage {};
  // wait4 gives this one child's usage; a wait interrupted by a signal is repeated.
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return run;
  }
  run.peak_kib = usage.ru_maxrss;
  // A child killed by a signal keeps status -1, so ok() is false.
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

std::string make_temp_dir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated buffer.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  return ::mkdtemp(buf.data()) == nullptr ? std::string() : std::string(buf.data());
}

long online_cores() {
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  return cores > 0 ? cores : 1;
}

bool init_seller_home(const std::string& tool, const std::string& home) {
  return run_quietly({tool, "init", home, "--trading-name", "Acme Plumbing", "--address-line1", "1 High Street",
                      "--postcode", "AB1 2CD", "--vat-number", "GB123456789", "--account-name", "Acme Plumbing Ltd",
                      "--sort-code", "20-00-00", "--account-number", "55779911"})
      .ok();
}

}  // namespace qalo::bench
