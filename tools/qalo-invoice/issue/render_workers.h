#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qalo-invoice/home/render_mode.h"
#include "qalo-invoice/issue/render_stage.h"

namespace qalo::invoice_tool {

// Renders numbered invoices, up to `limit` at once; a job is the rendering
// of one invoice (e.g. issuer::render() of its ledger entry).
//
// Each job runs in a child process forked for it once its invoice is
// numbered (with a limit of 1 too, so that a kill ends its converter as
// well): the child inherits the library's statics as init() set them and
// is the only thread of its process that renders, so the library's
// one-thread rule holds in every process. A child also inherits the home's
// lock and holds it until its invoice is written, so no other run touches
// the outbox meanwhile. It runs in a process group of its own and ends
// that group, its converter included, when this process dies: a kill of
// the batch leaves its invoices in the ledger, unrendered, as a kill of a
// single renderer does, and nothing writes into the home afterwards. It
// heeds no stop signal, and a terminal's interrupt does not reach it: what
// it has started it finishes. What the converter writes on standard error
// comes back at the head of the library's lines, so that the caller can
// keep them in order.
// A child that has sent its whole result is collected later, without
// waiting for it to end; the destructor waits for every child.
// When a child cannot be forked, the job runs here instead. A child that
// ends without its result gives the problem "invoice N is issued and in the
// ledger, but its PDF was not made: its rendering process was killed by
// signal S" (or "...: its rendering process failed"; SVG with svg_only).
class render_workers {
 public:
  using job = std::function<invoice_outcome()>;
  struct done {
    std::size_t ticket;
    invoice_outcome result;
  };

  render_workers(render_mode mode, std::size_t limit);
  ~render_workers();
  render_workers(const render_workers&) = delete;
  render_workers& operator=(const render_workers&) = delete;

  // How many started jobs are not yet collected by wait().
  std::size_t busy() const { return running_.size() + finished_.size(); }
  // Whether another job may be started now (busy() below the limit).
  bool has_room() const { return busy() < limit_; }

  // Starts the job that renders invoice `number`; wait() gives back its
  // result with `ticket`.
  void start(const job& render, std::uint64_t number, std::size_t ticket);

  // Waits for one started job to end and returns it. Only while busy() is
  // not 0.
  done wait();

 private:
  struct child {
    pid_t pid;
    int fd;
    std::size_t ticket;
    std::uint64_t number;
    std::string received;
  };

  done reap(child& c);
  // Collects the children of exiting_ that have ended (all of them, waiting,
  // when `wait`).
  void collect_exited(bool wait);

  render_mode mode_;
  std::size_t limit_;
  std::vector<child> running_;
  std::vector<done> finished_;
  std::vector<pid_t> exiting_;  // sent their results, not yet collected
};

// The default number of invoices rendered at once: the online processors.
std::size_t default_jobs();

}  // namespace qalo::invoice_tool
