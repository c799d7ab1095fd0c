#pragma once
#include <ostream>
#include <string>

namespace qalo::invoice_tool {

// The exclusive lock that lets one process at a time give out numbers or
// write the ledger or the outbox of an invoice home. It is an advisory
// flock() on HOME/invoice/lock (created when missing): every command that
// issues takes it, other programs are not stopped by it, and on a network
// file system it holds only where that file system honours flock().
//
// Constructing it waits for the lock; a holder that died releases it with
// its last descriptor. If the wait lasts more than a second, one line
// "qalo-invoice: waiting for another qalo-invoice to finish with HOME/invoice"
// is written on `err`. ok() is false, with error() saying why, when the lock
// file cannot be opened or locked. The lock is released when the object goes.
class home_lock {
 public:
  home_lock(const std::string& home, std::ostream& err);
  ~home_lock();
  home_lock(const home_lock&) = delete;
  home_lock& operator=(const home_lock&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

// HOME/invoice/lock.
std::string lock_path(const std::string& home);

}  // namespace qalo::invoice_tool
