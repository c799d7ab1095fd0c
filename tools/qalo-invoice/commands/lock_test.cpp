// The home's lock as runs of the tool meet it: a flock on the invoice
// directory, taken anew when the directory at the path changed while a run
// waited; `check` holding it shared; no lock file made; a stop signal ending
// a wait with nothing written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "every_command.h"
#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// A descriptor of a directory, closed when the object goes.
class open_directory {
 public:
  explicit open_directory(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~open_directory() { release(); }
  open_directory(const open_directory&) = delete;
  open_directory& operator=(const open_directory&) = delete;

  // Takes the lock as another run would; false when someone holds it.
  bool lock(int operation) const { return fd_ >= 0 && ::flock(fd_, operation | LOCK_NB) == 0; }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  ino_t inode() const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? st.st_ino : 0;
  }

 private:
  int fd_;
};

// Whether process `pid` has a descriptor open on the file with `inode`.
bool has_open(pid_t pid, ino_t inode) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) == 0 && st.st_ino == inode) return true;
  }
  return false;
}

void wait_until(const std::function<bool()>& done) {
  while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Every file under `dir` with its content.
std::map<std::string, std::string> files_under(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().string()] = read_file(entry.path().string()).value_or("");
  }
  return files;
}

class Lock : public invoice_home {
 protected:
  std::vector<std::string> svg_issue() const {
    std::vector<std::string> args = sample_issue();
    args.push_back("--svg-only");
    return args;
  }
  std::string waiting() const {
    return "qalo-invoice: waiting for another qalo-invoice to finish with " + invoice_dir() + "\n";
  }
};

// A run waiting on the invoice directory while it is replaced by a copy
// (a restore) locks the copy, the directory now at the path: it waits for
// whoever holds that one, and issues there, never beside it.
TEST_F(Lock, ARunWaitingWhileTheDirectoryIsReplacedLocksTheNewOne) {
  open_directory old_dir(invoice_dir());
  ASSERT_TRUE(old_dir.lock(LOCK_EX));
  const ino_t old_inode = old_dir.inode();
  tool_process issuing(svg_issue());
  wait_until([&] { return has_open(issuing.pid(), old_inode) || issuing.finished(); });
  ASSERT_FALSE(issuing.finished()) << issuing.wait().err;

  ASSERT_EQ(run_program({"cp", "-a", invoice_dir(), home() + "/copy"}).status, 0);
  ASSERT_EQ(::rename(invoice_dir().c_str(), (home() + "/moved-away").c_str()), 0);
  ASSERT_EQ(::rename((home() + "/copy").c_str(), invoice_dir().c_str()), 0);
  open_directory new_dir(invoice_dir());
  ASSERT_TRUE(new_dir.lock(LOCK_EX));
  old_dir.release();
  // It gets the old directory's lock, finds another directory at the path
  // and waits for that one's.
  wait_until([&] {
    return issuing.finished() || (has_open(issuing.pid(), new_dir.inode()) && !has_open(issuing.pid(), old_inode));
  });
  EXPECT_FALSE(issuing.finished()) << "it issued while the directory at the path was locked by another";
  EXPECT_EQ(ledger(), "");
  new_dir.release();

  run_result r = issuing.wait();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2027-01-17.svg") + "\n");
  // The wait may or may not have lasted a second.
  EXPECT_TRUE(r.err.empty() || r.err == waiting()) << r.err;
  EXPECT_EQ(lines_of(ledger()).size(), 1u);
  EXPECT_EQ(read_file(home() + "/moved-away/ledger"), "");
  EXPECT_EQ(counter(), "1");
}

// A check started while a batch is rendering waits for it, then finds the
// home consistent (without the lock it would see a numbered invoice
// without its PDF).
TEST_F(Lock, CheckWaitsForABatchThenFindsTheHomeConsistent) {
  const std::string bin = home() + "/bin";
  ASSERT_EQ(run_program({"mkdir", bin}).status, 0);
  write_converter(bin,
                  "#!/bin/sh\nif [ ! -e \"$MARK\" ]; then\n  touch \"$MARK\"\n"
                  "  while [ ! -e \"$GO\" ]; do sleep 0.01; done\nfi\nexec /usr/bin/rsvg-convert \"$@\"\n");
  const std::string mark = home() + "/converting";
  const std::string go = home() + "/go";
  const std::string file = home() + "/orders.tsv";
  write_file(file,
             "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
             "2026-12-18\t2027-01-17\tA\tX\t1\t2\n"
             "2026-12-18\t2027-01-17\tB\tY\t3\t4\n");
  tool_process batch({"batch", "-j", "1", "--home", home(), file},
                     {"PATH=" + bin + ":/usr/bin:/bin", "MARK=" + mark, "GO=" + go});
  wait_until([&] { return exists(mark) || batch.finished(); });
  ASSERT_FALSE(batch.finished()) << batch.wait().err;

  tool_process check({"check", "--home", home()});
  wait_until([&] { return check.finished() || check.err_so_far() == waiting(); });
  EXPECT_FALSE(check.finished()) << "check did not wait for the batch";
  write_file(go, "");
  run_result b = batch.wait();
  EXPECT_EQ(b.status, 0) << b.err;
  run_result r = check.wait();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "counter 2, ledger 2 invoices, 0 void\nconsistent\n");
  EXPECT_EQ(r.err, waiting());
}

// While a reader holds the lock shared, as a running check does, a check
// goes straight through; a writer waits, saying so, until the reader is
// done.
TEST_F(Lock, ChecksShareTheLockWritersWaitForThem) {
  ASSERT_EQ(run_tool(svg_issue()).status, 0);
  std::optional<open_directory> reader;
  reader.emplace(invoice_dir());
  ASSERT_TRUE(reader->lock(LOCK_SH));

  tool_process check({"check", "--home", home()});
  wait_until([&] { return check.finished() || check.err_so_far() == waiting(); });
  EXPECT_TRUE(check.finished()) << "check waited for another reader";
  if (!check.finished()) reader->release();
  run_result r = check.wait();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "counter 1, ledger 1 invoice, 0 void\nconsistent\n");
  EXPECT_EQ(r.err, "");

  const std::vector<std::string> writers[] = {
      svg_issue(),
      {"check", "--home", home(), "--repair"},
      {"render", "--home", home(), "16671"},
  };
  for (const std::vector<std::string>& args : writers) {
    SCOPED_TRACE(args[0]);
    tool_process writer(args);
    wait_until([&] { return writer.finished() || writer.err_so_far() == waiting(); });
    EXPECT_FALSE(writer.finished()) << "it did not wait for the reader";
    reader->release();
    run_result w = writer.wait();
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(w.err, waiting());
    reader.emplace(invoice_dir());
    ASSERT_TRUE(reader->lock(LOCK_SH));
  }
}

// A stop signal to a run waiting for the lock ends it at once, whichever
// command it is, with nothing written: a payment entered again after a
// Ctrl-C is recorded once. It ends with 128 + the signal's number, even
// where the signal was ignored before (a job a script put in the
// background), and says why in one line after the notice of the wait.
TEST_F(Lock, AStopSignalWhileWaitingEndsTheRunWithNothingWritten) {
  ASSERT_EQ(run_tool(svg_issue()).status, 0);
  ASSERT_EQ(run_tool({"paid", "16671", "--home", home(), "--amount", "1"}).status, 0);
  ASSERT_EQ(run_tool({"client", "add", "acme", "--home", home(), "--name", "Acme Ltd"}).status, 0);
  // Credit note 16673 of 16672 paid in part, with refund 3 of what is due back.
  std::vector<std::string> creditable = without(svg_issue(), "--vat");
  creditable.insert(creditable.end(), {"--vat-rate", "20"});
  ASSERT_EQ(run_tool(creditable).status, 0);
  ASSERT_EQ(run_tool({"paid", "16672", "--home", home(), "--amount", "1"}).status, 0);
  ASSERT_EQ(run_tool({"credit", "16672", "--home", home(), "--reason", "Wrong client", "--svg-only"}).status, 0);
  ASSERT_EQ(run_tool({"refund", "16673", "--home", home(), "--amount", "0.5"}).status, 0);
  const std::string file = home() + "/orders.tsv";
  write_file(file,
             "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
             "2026-12-18\t2027-01-17\tA\tX\t1\t2\n");
  struct stop_case {
    std::vector<std::string> args;
    int signal;
  };
  // Each command's runs that wait for the lock; the readers of the ledger
  // and the payments file read without it, and wait for nothing.
  const std::map<std::string, std::vector<stop_case>> runs = {
      {"issue", {{svg_issue(), SIGINT}}},
      {"batch", {{{"batch", "--svg-only", "--home", home(), file}, SIGTERM}}},
      {"credit", {{{"credit", "16671", "--home", home(), "--reason", "Wrong client", "--svg-only"}, SIGHUP}}},
      {"paid", {{{"paid", "16671", "--home", home(), "--amount", "0.5"}, SIGINT}}},
      {"unpaid", {{{"unpaid", "16671", "--home", home(), "--payment", "1"}, SIGTERM}}},
      {"client",
       {{{"client", "add", "bolt", "--home", home(), "--name", "Bolt & Nut"}, SIGHUP},
        {{"client", "set", "acme", "town", "Leeds", "--home", home()}, SIGINT}}},
      {"profile", {{{"profile", "set", "email", "accounts@acme.example", "--home", home()}, SIGTERM}}},
      {"render", {{{"render", "--home", home(), "16671"}, SIGHUP}}},
      {"check", {{{"check", "--home", home(), "--repair"}, SIGINT}, {{"check", "--home", home()}, SIGTERM}}},
      {"init", {{init_args(home()), SIGHUP}}},
      {"refund", {{{"refund", "16673", "--home", home(), "--amount", "0.25"}, SIGINT}}},
      {"unrefund", {{{"unrefund", "16673", "--home", home(), "--refund", "3"}, SIGTERM}}},
      {"list", {}},
      {"owed", {}},
      {"export", {}},
  };
  std::vector<stop_case> cases;
  for (const auto& picked : each_command(runs)) cases.insert(cases.end(), picked.second->begin(), picked.second->end());
  const std::map<std::string, std::string> before = files_under(home());
  for (const bool ignored : {false, true}) {
    for (const stop_case& c : cases) {
      SCOPED_TRACE(c.args[0] + " " + c.args[1] + (ignored ? ", the signal ignored before" : ""));
      open_directory holder(invoice_dir());
      ASSERT_TRUE(holder.lock(LOCK_EX));
      // A child starts with what this process ignores ignored.
      struct sigaction own {}, ignore {};
      ignore.sa_handler = SIG_IGN;
      if (ignored) {
        ASSERT_EQ(::sigaction(c.signal, &ignore, &own), 0);
      }
      tool_process run(c.args);
      if (ignored) ::sigaction(c.signal, &own, nullptr);
      wait_until([&] { return run.finished() || run.err_so_far() == waiting(); });
      ASSERT_FALSE(run.finished()) << run.wait().err;
      run.send(c.signal);
      // Without heeding the signal it would go on once the lock frees.
      holder.release();
      run_result r = run.wait();
      EXPECT_EQ(r.status, 128 + c.signal) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, waiting() + "qalo-invoice: stopped by signal " + std::to_string(c.signal) + " before " +
                           invoice_dir() + " was locked; nothing was written\n");
      EXPECT_EQ(files_under(home()), before);
    }
  }
}

// Feeds `content` to each reader that opens the FIFO at `path` until `run`
// ends, one reader at a time; `on_reader` is called as the first one waits.
void feed_fifo(const std::string& path, const std::string& content, const tool_process& run,
               const std::function<void()>& on_reader) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  bool first = true;
  while (!run.finished()) {
    // Opened without waiting: it fails until a reader is there.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    if (first) on_reader();
    first = false;
    ::fcntl(fd, F_SETFL, 0);
    EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    // All read before the end is written, and that reader gone before the
    // next open, so that no reader gets two.
    wait_until([&] {
      int unread = 0;
      return ::ioctl(fd, FIONREAD, &unread) != 0 || unread == 0 || run.finished();
    });
    ::close(fd);
    wait_until([&] { return !has_open(run.pid(), st.st_ino) || run.finished(); });
  }
}

// A stop signal that comes after the lock is taken and before a number is
// given out ends issue and credit with nothing numbered, in one line that
// says so. The template, read under the lock, is a FIFO here, so that the
// signal comes while the run holds the lock and waits for it.
TEST_F(Lock, AStopSignalAfterTheLockIsTakenIsTold) {
  ASSERT_EQ(run_tool(svg_issue()).status, 0);
  const std::string template_svg = invoice_dir() + "/template.svg";
  const std::string content = read_file(template_svg).value_or("");
  ASSERT_FALSE(content.empty());
  ASSERT_EQ(::unlink(template_svg.c_str()), 0);
  ASSERT_EQ(::mkfifo(template_svg.c_str(), 0644), 0);
  const struct {
    std::vector<std::string> args;
    int signal;
    std::string err;
  } cases[] = {
      {svg_issue(), SIGINT,
       "qalo-invoice: stopped by signal 2 before the invoice was numbered; nothing was written\n"},
      {{"credit", "16671", "--home", home(), "--reason", "Wrong client", "--svg-only"}, SIGTERM,
       "qalo-invoice: stopped by signal 15 before the credit note was numbered; nothing was written\n"},
  };
  const std::map<std::string, std::string> before = files_under(home());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    tool_process run(c.args);
    feed_fifo(template_svg, content, run, [&] {
      open_directory other(invoice_dir());
      EXPECT_FALSE(other.lock(LOCK_EX)) << "the template was read before the lock was taken";
      run.send(c.signal);
    });
    run_result r = run.wait();
    EXPECT_EQ(r.status, 128 + c.signal) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(files_under(home()), before);
  }
}

// No lock file is made; one left by an older version stays as it is and
// is no fault. Without the invoice directory there is nothing to lock, and
// check says so.
TEST_F(Lock, NoLockFileIsMadeAndAnOldOneIsLeftAlone) {
  ASSERT_EQ(run_tool(svg_issue()).status, 0);
  ASSERT_EQ(run_tool({"render", "--home", home(), "16671"}).status, 0);
  ASSERT_EQ(run_tool({"check", "--home", home(), "--repair"}).status, 0);
  const std::string lock = invoice_dir() + "/lock";
  EXPECT_FALSE(exists(lock));

  write_file(lock, "left by an older version\n");
  struct stat before {};
  ASSERT_EQ(::stat(lock.c_str(), &before), 0);
  ASSERT_EQ(run_tool(svg_issue()).status, 0);
  run_result r = run_tool({"check", "--home", home()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "counter 2, ledger 2 invoices, 0 void\nconsistent\n");
  EXPECT_EQ(read_file(lock), "left by an older version\n");
  struct stat after {};
  ASSERT_EQ(::stat(lock.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  temp_dir empty;
  run_result missing = run_tool({"check", "--home", empty.path()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "qalo-invoice: " + empty.path() + "/invoice: No such file or directory\n");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
