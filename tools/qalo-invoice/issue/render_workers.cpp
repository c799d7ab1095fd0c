#include "qalo-invoice/issue/render_workers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qalo::invoice_tool {
namespace {

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// What a child sends back: "1" or "0", the length of the library's lines,
// a line end, those lines, then each problem with a line end.
std::string encode(const invoice_outcome& result) {
  std::string text = result.ok ? "1" : "0";
  text += std::to_string(result.library_lines.size()) + "\n" + result.library_lines;
  for (const std::string& problem : result.problems) text += problem + "\n";
  return text;
}

bool decode(const std::string& text, invoice_outcome& result) {
  std::size_t line_end = text.find('\n');
  if (text.empty() || (text[0] != '0' && text[0] != '1') || line_end == std::string::npos || line_end < 2) {
    return false;
  }
  std::size_t length = 0;
  for (std::size_t i = 1; i < line_end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    length = length * 10 + static_cast<std::size_t>(text[i] - '0');
  }
  if (length > text.size() - line_end - 1) return false;
  result.ok = text[0] == '1';
  result.library_lines = text.substr(line_end + 1, length);
  for (std::size_t start = line_end + 1 + length; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;
    result.problems.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

// Standard error of the child, caught in memory; -1 when it cannot be.
int catch_standard_error() {
  int fd = ::memfd_create("standard-error", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (::dup2(fd, STDERR_FILENO) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string caught_text(int fd) {
  std::string text;
  if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Ends the worker's process group: the worker and the converter it started.
extern "C" void end_process_group(int) { ::kill(0, SIGKILL); }

[[noreturn]] void render_in_child(const render_workers::job& render, int fd, pid_t parent) {
  // Dying with the batch, converter and all, leaves the home as a kill of
  // the batch alone does, and leaves nothing writing into it afterwards. In
  // a group of its own the worker is also out of reach of a terminal's
  // interrupt, which is the batch's to heed.
  ::setpgid(0, 0);
  struct sigaction action {};
  action.sa_handler = end_process_group;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGUSR1, &action, nullptr);
  if (::prctl(PR_SET_PDEATHSIG, SIGUSR1) != 0 || ::getppid() != parent) end_process_group(0);
  const int saved_err = ::dup(STDERR_FILENO);
  const int caught = catch_standard_error();
  invoice_outcome result = render();
  result.library_lines = caught_text(caught) + result.library_lines;
  if (caught >= 0 && saved_err >= 0) ::dup2(saved_err, STDERR_FILENO);
  // _exit: the parent's buffers and exit handlers are the parent's alone.
  ::_exit(write_all(fd, encode(result)) ? 0 : 1);
}

}  // namespace

std::size_t default_jobs() {
  long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  return cores > 0 ? static_cast<std::size_t>(cores) : 1;
}

render_workers::render_workers(render_mode mode, std::size_t limit) : mode_(mode), limit_(limit > 0 ? limit : 1) {}

render_workers::~render_workers() {
  // Normally all are collected; otherwise let them finish their files.
  for (child& c : running_) {
    ::close(c.fd);
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  collect_exited(true);
}

void render_workers::start(const job& render, std::uint64_t number, std::size_t ticket) {
  {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      const pid_t parent = ::getpid();
      pid_t pid = ::fork();
      if (pid == 0) {
        ::close(fds[0]);
        render_in_child(render, fds[1], parent);
      }
      ::close(fds[1]);
      if (pid > 0) {
        running_.push_back(child{pid, fds[0], ticket, number, {}});
        return;
      }
      ::close(fds[0]);
    }
  }
  finished_.push_back(done{ticket, render()});
}

render_workers::done render_workers::wait() {
  if (!finished_.empty()) {
    done d = std::move(finished_.front());
    finished_.erase(finished_.begin());
    return d;
  }
  for (;;) {
    std::vector<pollfd> polled;
    for (const child& c : running_) polled.push_back(pollfd{c.fd, POLLIN, 0});
    if (::poll(polled.data(), polled.size(), -1) < 0) continue;  // a stop signal: go on waiting
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (polled[i].revents == 0) continue;
      child& c = running_[i];
      char buffer[4096];
      ssize_t n = ::read(c.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        c.received.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      done d = reap(c);
      running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
      return d;
    }
  }
}

render_workers::done render_workers::reap(child& c) {
  ::close(c.fd);
  done d{c.ticket, {}};
  int status = 0;
  pid_t ended;
  while ((ended = ::waitpid(c.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  // A child that sent its whole result is done with the home; its exit
  // may take a while yet, and waiting for it here would hold up the
  // numbering. It is collected later.
  if (ended == 0 && decode(c.received, d.result)) {
    exiting_.push_back(c.pid);
    collect_exited(false);
    return d;
  }
  if (ended == 0) {
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  d.result = invoice_outcome{};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && decode(c.received, d.result)) return d;
  d.result = invoice_outcome{};
  std::string cause = WIFSIGNALED(status) ? "its rendering process was killed by signal " +
                                                std::to_string(WTERMSIG(status))
                                          : std::string("its rendering process failed");
  d.result.problems.push_back("invoice " + std::to_string(c.number) + " is issued and in the ledger, but its " +
                              (mode_ == render_mode::pdf ? "PDF" : "SVG") + " was not made: " + cause);
  return d;
}

void render_workers::collect_exited(bool wait) {
  for (std::size_t i = 0; i < exiting_.size();) {
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(exiting_[i], &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (ended == 0) {
      ++i;
      continue;
    }
    exiting_.erase(exiting_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace qalo::invoice_tool
