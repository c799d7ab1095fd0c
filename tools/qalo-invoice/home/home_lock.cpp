#include "qalo-invoice/home/home_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/input/environment.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

lock_wait waiting_line(std::ostream& err) {
  lock_wait wait;
  wait.threshold = lock_notice_from_environment();
  wait.on_long_wait = [&err](const std::string& invoice_dir) {
    report(err, "waiting for another qalo-invoice to finish with " + invoice_dir);
  };
  return wait;
}

namespace {

// lock_home(), or without `wait` try_lock_home().
result<std::unique_ptr<home_lock>> take_lock(const home_paths& paths, lock_mode mode, const lock_wait* wait) {
  const std::string& path = paths.invoice;
  const int operation = (mode == lock_mode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  // A run stopped while it waits must do nothing: a user who stopped it
  // and runs it again would otherwise have its work done twice.
  const stop_signals_noted noting;
  auto stopped = [&path](int fd) {
    ::close(fd);
    return failed{stopped_text(path + " was locked")};
  };
  // Polled rather than blocking, so that a long wait can be told once and a
  // stop seen; the short pause keeps a queue of waiters from spinning.
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  for (;;) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failed{file_error(path, errno)};
    for (;;) {
      if (::flock(fd, operation) == 0) break;
      if (errno != EWOULDBLOCK && errno != EINTR) {
        const int error_number = errno;
        ::close(fd);
        return failed{file_error(path, error_number)};
      }
      if (wait == nullptr && errno == EWOULDBLOCK) {
        ::close(fd);
        return std::unique_ptr<home_lock>{};
      }
      if (stop_signal() != 0) return stopped(fd);
      if (wait == nullptr) continue;  // interrupted: try again at once
      if (!told && std::chrono::steady_clock::now() - start > wait->threshold) {
        told = true;
        if (wait->on_long_wait) wait->on_long_wait(path);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A stop that came as the lock was taken counts as one while waiting.
    if (stop_signal() != 0) return stopped(fd);
    // The directory may have been moved away or replaced while this run
    // waited: the lock counts only on the one the path names now, and when
    // none is there the next open says so.
    struct stat locked {}, named {};
    if (::fstat(fd, &locked) != 0) {
      const int error_number = errno;
      ::close(fd);
      return failed{file_error(path, error_number)};
    }
    if (::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      return std::make_unique<home_lock>(fd);
    }
    ::close(fd);
  }
}

}  // namespace

result<std::unique_ptr<home_lock>> lock_home(const home_paths& paths, lock_mode mode, const lock_wait& wait) {
  return take_lock(paths, mode, &wait);
}

result<std::unique_ptr<home_lock>> try_lock_home(const home_paths& paths, lock_mode mode) {
  return take_lock(paths, mode, nullptr);
}

home_lock::~home_lock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace qalo::invoice_tool
