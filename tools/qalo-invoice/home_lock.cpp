#include "qalo-invoice/home_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "qalo-invoice/files.h"
#include "qalo-invoice/messages.h"

namespace qalo::invoice_tool {

std::string lock_path(const std::string& home) { return home + "/invoice/lock"; }

home_lock::home_lock(const std::string& home, std::ostream& err) {
  const std::string path = lock_path(home);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_ = file_error(path, errno);
    return;
  }
  // Polled rather than blocking, so that a long wait can be told once; the
  // short pause keeps a queue of waiters from spinning.
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error_ = file_error(path, errno);
      ::close(fd);
      return;
    }
    if (!told && std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) {
      report(err, "waiting for another qalo-invoice to finish with " + home + "/invoice");
      told = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  fd_ = fd;
}

home_lock::~home_lock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace qalo::invoice_tool
