#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "qalo-invoice/home/render_mode.h"
#include "qalo-invoice/issue/render_stage.h"

namespace qalo::invoice_tool {

// Renders numbered invoices, up to `limit` at once, in worker processes
// that live for the run; a job is the bytes that tell what to render (e.g.
// the line of a ledger entry), and the handler given at construction
// renders one (e.g. issuer::render() of that entry).
//
// The workers are forked as jobs come, up to the limit (with a limit of 1
// too, so that a kill ends the converter as well), and each renders many
// jobs, one at a time: a job goes to a free worker over its socket, and its
// result comes back there. A worker inherits the library's statics as
// init() set them and the handler with what it names, and is the only
// thread of its process, so the library's one-thread rule holds in every
// process. A worker also inherits the home's lock and holds it until it
// ends, so no other run touches the outbox meanwhile. It runs in a process
// group of its own and ends that group, its converter included, when this
// process dies: a kill of the batch leaves its invoices in the ledger,
// unrendered, as a kill of a single renderer does, and nothing writes into
// the home afterwards. It heeds no stop signal, and a terminal's interrupt
// does not reach it: what it has started it finishes. The staging
// directories it made (render_stage) it removes when it ends, a kill
// leaving them for `check --repair`. What the converter
// writes on standard error comes back at the head of the library's lines,
// so that the caller can keep them in order.
// The destructor closes the workers' sockets and waits for every worker to
// finish the job it has. When a worker cannot be forked, the job runs here
// instead. A worker that ends without the result of its job gives that job
// the problem "invoice N is issued and in the ledger, but its PDF was not
// made: its rendering process was killed by signal S" (or "...: its
// rendering process failed"; SVG with svg_only), and the next jobs go to
// another worker.
class render_workers {
 public:
  using handler = std::function<invoice_outcome(const std::string& job)>;
  struct done {
    std::size_t ticket;
    invoice_outcome result;
  };

  render_workers(render_mode mode, std::size_t limit, handler render);
  ~render_workers();
  render_workers(const render_workers&) = delete;
  render_workers& operator=(const render_workers&) = delete;

  // How many started jobs are not yet collected by wait().
  std::size_t busy() const { return working_ + finished_.size(); }
  // Whether another job may be started now (busy() below the limit).
  bool has_room() const { return busy() < limit_; }

  // Starts `job`, which renders invoice `number`; wait() gives back its
  // result with `ticket`.
  void start(const std::string& job, std::uint64_t number, std::size_t ticket);

  // Waits for one started job to end and returns it. Only while busy() is
  // not 0.
  done wait();

 private:
  struct worker {
    pid_t pid = 0;
    int fd = -1;  // this process's end of its socket
    bool working = false;
    std::size_t ticket = 0;
    std::uint64_t number = 0;
    std::string received;  // of the current job's result
  };

  // Forks a worker; false when none can be.
  bool spawn();
  // Ends worker `i` (closing its socket, waiting for it), and gives its
  // job, when it has one, the problem of why no result came.
  done bury(std::size_t i);

  render_mode mode_;
  std::size_t limit_;
  handler render_;
  std::vector<worker> workers_;
  std::size_t working_ = 0;   // workers with a job
  std::deque<done> finished_;  // jobs run here
};

// The default number of invoices rendered at once: the online processors.
std::size_t default_jobs();

}  // namespace qalo::invoice_tool
