#include "qalo-invoice/issue/render_workers.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qalo::invoice_tool {
namespace {

// A job and a result each travel as their length in decimal, a line end,
// then their bytes: a worker's socket carries many of them.
std::string framed(const std::string& text) { return std::to_string(text.size()) + "\n" + text; }

enum class frame { incomplete, complete, bad };

// Takes the first whole frame off `buffer` into `body`.
frame take_frame(std::string& buffer, std::string& body) {
  std::size_t line_end = buffer.find('\n');
  if (line_end == std::string::npos) return buffer.size() > 20 ? frame::bad : frame::incomplete;
  if (line_end == 0 || line_end > 19) return frame::bad;
  std::size_t length = 0;
  for (std::size_t i = 0; i < line_end; ++i) {
    if (buffer[i] < '0' || buffer[i] > '9') return frame::bad;
    length = length * 10 + static_cast<std::size_t>(buffer[i] - '0');
  }
  if (buffer.size() - line_end - 1 < length) return frame::incomplete;
  body = buffer.substr(line_end + 1, length);
  buffer.erase(0, line_end + 1 + length);
  return frame::complete;
}

// MSG_NOSIGNAL: a peer that is gone makes this fail, not end the process.
bool send_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A result: "1" or "0", the length of the library's lines, a line end,
// those lines, then each problem with a line end.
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

// Standard error of the worker, caught in memory; -1 when it cannot be.
int catch_standard_error() {
  int fd = ::memfd_create("standard-error", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (::dup2(fd, STDERR_FILENO) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// What was caught since the last forget_caught().
std::string caught_text(int fd) {
  std::string text;
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Standard error shares its offset with `fd`: the next job's text starts
// at 0 again.
void forget_caught(int fd) {
  if (fd < 0) return;
  while (::ftruncate(fd, 0) < 0 && errno == EINTR) {
  }
  ::lseek(fd, 0, SEEK_SET);
}

// Ends the worker's process group: the worker and the converter it started.
extern "C" void end_process_group(int) { ::kill(0, SIGKILL); }

// Ends a worker with `status`, its staging directories removed (the home
// is still locked); _exit: the parent's buffers and exit handlers are the
// parent's alone.
[[noreturn]] void end_worker(int status) {
  render_stage::end_all();
  ::_exit(status);
}

// A worker's life: jobs in, results out, until the socket ends.
[[noreturn]] void serve(const render_workers::handler& render, int fd, pid_t parent) {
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
  const int caught = catch_standard_error();
  std::string buffer, job;
  for (;;) {
    frame got;
    while ((got = take_frame(buffer, job)) == frame::incomplete) {
      char chunk[65536];
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) end_worker(n == 0 && buffer.empty() ? 0 : 1);
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    if (got == frame::bad) end_worker(1);
    forget_caught(caught);
    invoice_outcome result = render(job);
    result.library_lines = caught_text(caught) + result.library_lines;
    if (!send_all(fd, framed(encode(result)))) end_worker(1);
  }
}

}  // namespace

std::size_t default_jobs() {
  long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  return cores > 0 ? static_cast<std::size_t>(cores) : 1;
}

render_workers::render_workers(render_mode mode, std::size_t limit, handler render)
    : mode_(mode), limit_(limit > 0 ? limit : 1), render_(std::move(render)) {}

render_workers::~render_workers() {
  // A worker ends once its socket does, after the job it has: all are
  // told first, so that they end side by side.
  for (worker& w : workers_) ::close(w.fd);
  for (worker& w : workers_) {
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

bool render_workers::spawn() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The other workers' sockets are theirs: held here too, they would
    // stay open as long as this worker.
    for (const worker& w : workers_) ::close(w.fd);
    serve(render_, fds[1], parent);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return false;
  }
  worker w;
  w.pid = pid;
  w.fd = fds[0];
  workers_.push_back(std::move(w));
  return true;
}

void render_workers::start(const std::string& job, std::uint64_t number, std::size_t ticket) {
  const std::string message = framed(job);
  // A worker that died while it waited for a job fails the send; another
  // takes the job.
  for (std::size_t tries = 0; tries <= limit_; ++tries) {
    std::size_t i = 0;
    while (i < workers_.size() && workers_[i].working) ++i;
    if (i == workers_.size() && (workers_.size() >= limit_ || !spawn())) break;
    worker& w = workers_[i];
    if (send_all(w.fd, message)) {
      w.working = true;
      w.ticket = ticket;
      w.number = number;
      w.received.clear();
      ++working_;
      return;
    }
    bury(i);
  }
  finished_.push_back(done{ticket, render_(job)});
}

render_workers::done render_workers::wait() {
  if (!finished_.empty()) {
    done d = std::move(finished_.front());
    finished_.pop_front();
    return d;
  }
  for (;;) {
    std::vector<pollfd> polled;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < workers_.size(); ++i) {
      if (!workers_[i].working) continue;
      polled.push_back(pollfd{workers_[i].fd, POLLIN, 0});
      which.push_back(i);
    }
    if (::poll(polled.data(), polled.size(), -1) < 0) continue;  // a stop signal: go on waiting
    for (std::size_t k = 0; k < polled.size(); ++k) {
      if (polled[k].revents == 0) continue;
      worker& w = workers_[which[k]];
      char buffer[65536];
      ssize_t n = ::read(w.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        w.received.append(buffer, static_cast<std::size_t>(n));
        std::string body;
        const frame got = take_frame(w.received, body);
        if (got == frame::incomplete) continue;
        done d{w.ticket, {}};
        // One result per job, and nothing after it.
        if (got == frame::complete && w.received.empty() && decode(body, d.result)) {
          w.working = false;
          --working_;
          return d;
        }
      }
      return bury(which[k]);
    }
  }
}

render_workers::done render_workers::bury(std::size_t i) {
  worker w = std::move(workers_[i]);
  workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(i));
  ::close(w.fd);
  int status = 0;
  while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
  }
  done d{w.ticket, {}};
  if (!w.working) return d;
  --working_;
  std::string cause = WIFSIGNALED(status) ? "its rendering process was killed by signal " +
                                                std::to_string(WTERMSIG(status))
                                          : std::string("its rendering process failed");
  d.result.problems.push_back("invoice " + std::to_string(w.number) + " is issued and in the ledger, but its " +
                              (mode_ == render_mode::pdf ? "PDF" : "SVG") + " was not made: " + cause);
  return d;
}

}  // namespace qalo::invoice_tool
