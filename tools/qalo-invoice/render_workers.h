#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/preflight.h"
#include "qalo-invoice/render_issued.h"

namespace qalo::invoice_tool {

// Renders numbered invoices with render_issued(), up to `limit` at once.
//
// With a limit of 1 each invoice is rendered in this process when it is
// started. Above 1 each one is rendered by a child process forked for it
// once it is numbered: the child inherits the library's statics as init()
// set them and is the only thread of its process that renders, so the
// library's one-thread rule holds in every process. A child also inherits
// the home's lock and holds it until its invoice is written, so no other
// run touches the outbox meanwhile; it dies with this process (a kill of
// the batch leaves its invoices in the ledger, unrendered, as a kill of a
// single renderer does), and it takes no stop signal: what it has started
// it finishes. What the converter writes on standard error comes back with
// the library's lines, so that the caller can keep them in order. When a
// child cannot be forked, the invoice is rendered here instead.
class render_workers {
 public:
  struct done {
    std::size_t ticket;
    render_result result;
  };

  render_workers(render_mode mode, std::size_t limit);
  ~render_workers();
  render_workers(const render_workers&) = delete;
  render_workers& operator=(const render_workers&) = delete;

  // How many started invoices are not yet collected by wait().
  std::size_t busy() const { return running_.size() + finished_.size(); }
  // Whether another invoice may be started now (busy() below the limit).
  bool has_room() const { return busy() < limit_; }

  // Starts rendering `record`; wait() gives back its result with `ticket`.
  void start(const qalo::bz::invoice& record, std::size_t ticket);

  // Waits for one started invoice to be rendered and returns it. Only while
  // busy() is not 0.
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

  render_mode mode_;
  std::size_t limit_;
  std::vector<child> running_;
  std::vector<done> finished_;
};

// The default number of invoices rendered at once: the online cores.
std::size_t default_jobs();

}  // namespace qalo::invoice_tool
