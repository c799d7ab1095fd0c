/*
 * Runs a program on a pseudo-terminal of a given size, types keys to it and collects what it
 * shows. The constructor forks; type() writes to the master side, and read_some() appends what
 * arrives there to shown_, from which read_until() and read_to_end() hand out text and remove it.
 * read_to_end() also collects the child, after which pid_ is -1 and the destructor only closes the
 * master.
 */
#include "qalo/test_support/terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace qalo::test_support {

terminal_session::terminal_session(const std::vector<std::string>& argv, unsigned short columns, unsigned short rows,
                                   const process_options& options) {
  if (argv.empty()) {
    failure_ = "no program to run";
    return;
  }
  // Everything the child needs is made before the fork.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = child_environment(options);
  std::vector<char*> arg_pointers, env_pointers;
  for (std::string& a : args) arg_pointers.push_back(a.data());
  arg_pointers.push_back(nullptr);
  for (std::string& e : env) env_pointers.push_back(e.data());
  env_pointers.push_back(nullptr);
  struct winsize size {};
  size.ws_col = columns;
  size.ws_row = rows;
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) {
    failure_ = std::string("forkpty: ") + std::strerror(errno);
    return;
  }
  if (pid_ == 0) {
    ::execvpe(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    // Reached only when execvpe fails. _exit skips the exit handlers and stream buffers copied
    // from the parent; 127 is the shell's status for a command that is not found.
    _exit(127);
  }
}

terminal_session::~terminal_session() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void terminal_session::type(const std::string& keys) {
  std::size_t written = 0;
  while (master_ >= 0 && written < keys.size()) {
    ssize_t n = ::write(master_, keys.data() + written, keys.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure_ = std::string("cannot type: ") + std::strerror(errno);
      return;
    }
    written += static_cast<std::size_t>(n);
  }
}

// False tells the caller to stop: time is up, poll failed or the terminal closed. An interrupted
// call returns true, so the caller's loop tries again with the time that is left.
bool terminal_session::read_some(std::chrono::steady_clock::time_point deadline) {
  if (master_ < 0) return false;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  struct pollfd ready {master_, POLLIN, 0};
  int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
  if (polled < 0 && errno == EINTR) return true;
  if (polled <= 0) return false;
  char buffer[4096];
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  // The program's end closes the terminal: EIO on Linux.
  if (n <= 0) return false;
  shown_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

std::string terminal_session::read_until(const std::string& marker, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::size_t found;
  while ((found = shown_.find(marker)) == std::string::npos) {
    if (!read_some(deadline)) {
      failure_ = "'" + marker + "' did not show";
      return std::exchange(shown_, std::string());
    }
  }
  // Text after the marker stays for the next call: with "ab> cd" shown and marker "> ", this
  // returns "ab> " and keeps "cd".
  std::string part = shown_.substr(0, found + marker.size());
  shown_.erase(0, found + marker.size());
  return part;
}

std::string terminal_session::read_to_end(int& status, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (read_some(deadline)) {
  }
  status = -1;
  if (pid_ > 0) {
    int wait_status = 0;
    // A child that outlived the limit is killed first, or waitpid would block until it ended by
    // itself. If a signal ends it, status stays -1.
    if (std::chrono::steady_clock::now() >= deadline) ::kill(pid_, SIGKILL);
    if (::waitpid(pid_, &wait_status, 0) == pid_ && WIFEXITED(wait_status)) status = WEXITSTATUS(wait_status);
    pid_ = -1;
  }
  return std::exchange(shown_, std::string());
}

}  // namespace qalo::test_support
