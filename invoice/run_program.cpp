/*
 * Starts a program with posix_spawnp, waits for it and turns its wait status into an empty string
 * or a one-line message.
 */
#include "invoice/run_program.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace qalo::bz::detail {

std::string run_program(const std::vector<std::string>& args) {
  // Throws std::out_of_range when args is empty.
  const std::string& name = args.at(0);
  std::vector<std::string> words(args);  // posix_spawnp wants writable words
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  // The null pointer marks the end of the argument vector.
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int err = ::posix_spawnp(&pid, name.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself, so errno is not consulted here.
  if (err != 0) return name + " cannot be started: " + std::strerror(err);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal handled while waiting gives EINTR; the child still has to be reaped, so the wait is
    // repeated.
    if (errno != EINTR) return "cannot wait for " + name + ": " + std::strerror(errno);
  }
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return "";
    return name + " exited with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) return name + " was killed by signal " + std::to_string(WTERMSIG(status));
  return name + " ended abnormally";
}

}  // namespace qalo::bz::detail
