/*
 * Tasks pass from run() through one queue, guarded by the mutex, to the threads in serve(), which
 * take them in the order given. finish() closes the queue, joins the threads and rethrows the
 * first failure kept. After that run() finds no threads and works in the caller's.
 */
#include "qalo-invoice/home/work_pool.h"

#include <utility>

namespace qalo::invoice_tool {
namespace {

// Tasks waiting per thread: enough that none idles while the caller
// prepares the next.
constexpr std::size_t backlog_per_job = 4;

}  // namespace

work_pool::work_pool(std::size_t jobs) : jobs_(jobs == 0 ? 1 : jobs) {
  if (jobs_ == 1) return;
  threads_.reserve(jobs_);
  for (std::size_t i = 0; i < jobs_; ++i) threads_.emplace_back([this, i] { serve(i); });
}

work_pool::~work_pool() {
  try {
    finish();
  } catch (...) {
    // Only finish() tells of a task's failure.
  }
}

void work_pool::run(task work) {
  if (threads_.empty()) {
    work(0);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  room_ready_.wait(lock, [this] { return backlog_.size() < jobs_ * backlog_per_job; });
  backlog_.push_back(std::move(work));
  work_ready_.notify_one();
}

void work_pool::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  if (std::exception_ptr thrown = std::exchange(thrown_, nullptr)) std::rethrow_exception(thrown);
}

void work_pool::serve(std::size_t worker) {
  for (;;) {
    task work;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_ready_.wait(lock, [this] { return closing_ || !backlog_.empty(); });
      // Closing alone ends no thread: it leaves only when the backlog is empty too, so tasks
      // handed over before finish() still run.
      if (backlog_.empty()) return;
      work = std::move(backlog_.front());
      backlog_.pop_front();
    }
    room_ready_.notify_one();
    try {
      work(worker);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only the first failure is kept; the thread goes on with the next task.
      if (!thrown_) thrown_ = std::current_exception();
    }
  }
}

}  // namespace qalo::invoice_tool
