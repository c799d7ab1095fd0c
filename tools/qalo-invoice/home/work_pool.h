#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qalo::invoice_tool {

// Runs tasks on threads of its own, with at most a few tasks waiting per
// thread, so that whoever hands over a long stream of them holds only those
// in hand. Each task is told which thread runs it (0 up to jobs - 1), to
// keep state of that thread's own without a lock. With one job there is no
// thread: each task runs at once, in the caller's.
class work_pool {
 public:
  using task = std::function<void(std::size_t worker)>;

  explicit work_pool(std::size_t jobs);
  ~work_pool();
  work_pool(const work_pool&) = delete;
  work_pool& operator=(const work_pool&) = delete;

  std::size_t jobs() const { return jobs_; }
  // Hands `work` over; waits while the backlog is full.
  void run(task work);
  // Waits until every task handed over has run and ends the threads; then
  // throws what the first task that threw threw.
  void finish();

 private:
  void serve(std::size_t worker);

  std::size_t jobs_;
  std::mutex mutex_;
  std::condition_variable work_ready_, room_ready_;
  std::deque<task> backlog_;
  bool closing_ = false;
  std::exception_ptr thrown_;
  std::vector<std::thread> threads_;
};

}  // namespace qalo::invoice_tool
