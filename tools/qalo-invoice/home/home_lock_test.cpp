// The home's lock in process: a long wait is told through the caller, once,
// after the caller's threshold, and the lock is taken when the holder lets
// go; a wait shorter than the threshold, or no wait, is not told.
#include "qalo-invoice/home/home_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "qalo/test_support/temp_dir.h"

namespace qalo::invoice_tool {
namespace {

// Another holder of the lock on HOME/invoice: its own open file description,
// so flock() sees it as someone else even in this process.
class holder {
 public:
  holder(const std::string& dir, int operation) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    locked_ = fd_ >= 0 && ::flock(fd_, operation | LOCK_NB) == 0;
  }
  ~holder() { release(); }
  holder(const holder&) = delete;
  holder& operator=(const holder&) = delete;
  bool locked() const { return locked_; }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool locked_ = false;
};

class HomeLock : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok()) << dir_.error();
    ASSERT_EQ(::mkdir(paths_.invoice.c_str(), 0755), 0);
  }
  test_support::temp_dir dir_{"qalo-home-lock"};
  home_paths paths_{dir_.path()};
};

TEST_F(HomeLock, ALongWaitIsToldOnceThenTheLockIsTakenWhenTheHolderLetsGo) {
  struct lock_case {
    const char* name;
    int held;
    lock_mode wanted;
    bool waits;
  };
  const lock_case cases[] = {
      {"writer after writer", LOCK_EX, lock_mode::exclusive, true},
      {"reader after writer", LOCK_EX, lock_mode::shared, true},
      {"writer after reader", LOCK_SH, lock_mode::exclusive, true},
      {"reader beside reader", LOCK_SH, lock_mode::shared, false},
  };
  for (const lock_case& c : cases) {
    SCOPED_TRACE(c.name);
    holder other(paths_.invoice, c.held);
    ASSERT_TRUE(other.locked());
    std::vector<std::string> told;
    lock_wait wait;
    wait.threshold = std::chrono::milliseconds(1);
    // Letting go only once told: the wait cannot end before the threshold.
    wait.on_long_wait = [&](const std::string& dir) {
      told.push_back(dir);
      other.release();
    };
    result<std::unique_ptr<home_lock>> lock = lock_home(paths_, c.wanted, wait);
    EXPECT_TRUE(lock.ok()) << lock.error();
    EXPECT_EQ(told, c.waits ? std::vector<std::string>{paths_.invoice} : std::vector<std::string>{});
    // Held now: another writer is kept out.
    EXPECT_FALSE(holder(paths_.invoice, LOCK_EX).locked());
  }
  EXPECT_TRUE(holder(paths_.invoice, LOCK_EX).locked()) << "the lock outlived its object";
}

TEST_F(HomeLock, AWaitWithinTheThresholdIsNotTold) {
  // Nobody holds it: no wait at all, even with no time allowed.
  lock_wait wait;
  wait.threshold = std::chrono::steady_clock::duration::zero();
  int told = 0;
  wait.on_long_wait = [&](const std::string&) { ++told; };
  {
    result<std::unique_ptr<home_lock>> lock = lock_home(paths_, lock_mode::exclusive, wait);
    EXPECT_TRUE(lock.ok()) << lock.error();
  }
  EXPECT_EQ(told, 0);
  // A caller that wants no telling gives no callback.
  holder other(paths_.invoice, LOCK_SH);
  result<std::unique_ptr<home_lock>> reader = lock_home(paths_, lock_mode::shared, lock_wait{});
  EXPECT_TRUE(reader.ok()) << reader.error();
}

TEST_F(HomeLock, TheCommandsLineAndThreshold) {
  std::ostringstream err;
  lock_wait wait = waiting_line(err);
  EXPECT_EQ(wait.threshold, std::chrono::seconds(1));
  ASSERT_TRUE(wait.on_long_wait);
  wait.on_long_wait(paths_.invoice);
  EXPECT_EQ(err.str(), "qalo-invoice: waiting for another qalo-invoice to finish with " + paths_.invoice + "\n");
}

TEST_F(HomeLock, AMissingDirectoryIsAnErrorNotAWait) {
  home_paths missing(dir_.path() + "/nowhere");
  int told = 0;
  lock_wait wait;
  wait.on_long_wait = [&](const std::string&) { ++told; };
  result<std::unique_ptr<home_lock>> lock = lock_home(missing, lock_mode::exclusive, wait);
  EXPECT_FALSE(lock.ok());
  EXPECT_EQ(lock.error(), missing.invoice + ": No such file or directory");
  EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace qalo::invoice_tool
