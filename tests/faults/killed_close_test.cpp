// A process that closes invoices is killed with SIGKILL at random moments and
// restarted on the same invoice home. Whatever instant the kill hits, the
// counter file holds a plain number, no reported number is lost from it, and
// no number is ever given out twice.
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "invoice/invoice.h"
#include "invoice/test_home.h"
#include "qalo/test_support/process.h"

namespace qalo::faults {
namespace {

constexpr int kills = 250;

struct run_outcome {
  std::vector<std::uint64_t> numbers;  // as reported by the closer, in order
  bool killed = false;                 // ended by our SIGKILL, not on its own
  bool torn_line = false;              // output did not end at a line end
};

// Starts the closer on `home`, kills it after `delay` (counted from its
// first report when `after_first_number`, else from its start), and
// collects what it reported before it died.
run_outcome run_and_kill(const std::string& home, std::chrono::microseconds delay, bool after_first_number) {
  run_outcome outcome;
  test_support::background_process closer({QALO_FAULT_CLOSER, home});
  if (!closer.failure().empty()) {
    ADD_FAILURE() << closer.failure();
    return outcome;
  }
  if (after_first_number) {
    while (closer.out_so_far().find('\n') == std::string::npos && !closer.finished()) std::this_thread::yield();
  }
  std::this_thread::sleep_for(delay);
  closer.send(SIGKILL);
  const test_support::process_result r = closer.wait();
  std::cerr << r.err;
  outcome.killed = r.signal == SIGKILL;

  // The closer is gone, so its output ends after what it managed to write.
  const std::string& text = r.out;
  outcome.torn_line = !text.empty() && text.back() != '\n';
  std::istringstream lines(text);
  for (std::uint64_t n; lines >> n;) outcome.numbers.push_back(n);
  return outcome;
}

class KilledMidClose : public qalo::bz::testing::invoice_home {};

TEST_F(KilledMidClose, CounterSurvivesEveryKillAndNoNumberIsGivenTwice) {
  init_home("0");
  const std::string lastiid = inv() + "/lastiid";

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Half the kills count from the closer's start, so some land before or
  // during its first close; the others from its first report, so they land
  // among later closes however slowly the machine starts processes. Either
  // way the delay covers a few closes.
  std::uniform_int_distribution<int> delay_us(0, 20000);

  std::set<std::uint64_t> given;
  std::uint64_t counter = 0;
  int runs_with_numbers = 0;
  for (int kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const run_outcome run = run_and_kill(home(), std::chrono::microseconds(delay_us(rng)), kill % 2 == 1);
    ASSERT_TRUE(run.killed) << "the closer ended on its own (see its standard error above)";
    ASSERT_FALSE(run.torn_line);

    const std::string text = qalo::bz::testing::read_file(lastiid);
    ASSERT_FALSE(text.empty()) << "lastiid is empty";
    ASSERT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << "lastiid holds \"" << text << "\"";
    const std::uint64_t now = std::stoull(text);

    // Each restart numbers on from the counter it found.
    for (std::size_t i = 0; i < run.numbers.size(); ++i) {
      EXPECT_EQ(run.numbers[i], counter + qalo::bz::invoice::base_id + 1 + i);
      EXPECT_TRUE(given.insert(run.numbers[i]).second) << run.numbers[i] << " was given out before";
    }
    // The file has every reported number, and at most the one whose report
    // the kill cut off.
    const std::uint64_t reported = run.numbers.size();
    ASSERT_GE(now, counter + reported);
    ASSERT_LE(now, counter + reported + 1);
    if (reported > 0) ++runs_with_numbers;
    counter = now;
  }
  // The runs timed from a first report all gave numbers, or nothing was
  // tested.
  EXPECT_GE(runs_with_numbers, kills / 2);
}

}  // namespace
}  // namespace qalo::faults
