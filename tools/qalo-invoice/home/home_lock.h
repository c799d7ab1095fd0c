#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// How a run holds the home: alone, to write, or beside other readers.
enum class lock_mode { exclusive, shared };

// How long a wait for the lock may last before the caller is told, and how
// it is told (with HOME/invoice, the directory waited on).
struct lock_wait {
  std::chrono::steady_clock::duration threshold = std::chrono::seconds(1);
  std::function<void(const std::string& invoice_dir)> on_long_wait;
};

// The way a command tells a long wait: after a second (or what
// QALO_INVOICE_LOCK_NOTICE_MS says, lock_notice_from_environment()), the line
// "qalo-invoice: waiting for another qalo-invoice to finish with HOME/invoice"
// on `err`.
lock_wait waiting_line(std::ostream& err);

// The lock that lets one process at a time give out numbers or write the
// ledger or the outbox of an invoice home, and lets readers that need a
// still home read while no one writes.
//
// It is an advisory flock() on the invoice directory HOME/invoice itself,
// not on a file in it: a file can be deleted or replaced while a run holds
// its lock (by a restore, a sync tool, a tidy-up), and the next run would
// then lock the new file and number beside the first. Once the lock is
// taken, the directory at the path must still be the one locked (the same
// device and inode); when it was renamed away or replaced meanwhile, the
// lock is let go and taken again on the directory that is there now.
//
// Every command that writes into the home takes it exclusive; `check`
// takes it shared, so checks do not wait for each other; `list` reads
// without it (the ledger only ever grows by whole lines). Other programs are
// not stopped by it, and on a network file system it holds only where that
// file system lets a directory be locked with flock(); where it refuses,
// lock_home() fails. Older versions locked a file HOME/invoice/lock instead:
// it is neither made nor needed now, and one that exists is left alone.
//
// lock_home() makes one; a holder that died releases it with its last
// descriptor, and a child forked while it is held holds it too until it
// ends. The lock is released when the object goes.
class home_lock {
 public:
  // Takes over `fd`, a descriptor of the locked directory.
  explicit home_lock(int fd) : fd_(fd) {}
  ~home_lock();
  home_lock(const home_lock&) = delete;
  home_lock& operator=(const home_lock&) = delete;

 private:
  int fd_;
};

// Waits for the lock on `paths`' home in `mode` and returns it held. If the
// wait lasts longer than `wait.threshold`, the caller is told once, through
// `wait.on_long_wait`, with the directory waited on. Fails with file_error()
// of HOME/invoice when the directory cannot be opened or locked.
//
// A stop signal ends the wait at once: SIGINT, SIGTERM and SIGHUP are noted
// while it lasts (stop_signals_noted), whatever they did before, and once
// one is noted (before the call too, by catch_stop_signals()) no lock is
// held and it fails with "stopped by signal S before HOME/invoice was
// locked; nothing was written"; the signal stays stop_signal(), for the
// caller's failure_status().
result<std::unique_ptr<home_lock>> lock_home(const home_paths& paths, lock_mode mode, const lock_wait& wait);

// lock_home() without waiting: a null lock, and nothing held, when another
// holds it in a mode that excludes `mode`.
result<std::unique_ptr<home_lock>> try_lock_home(const home_paths& paths, lock_mode mode);

}  // namespace qalo::invoice_tool
