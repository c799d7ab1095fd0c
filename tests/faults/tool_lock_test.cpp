// The lock file of older versions (HOME/invoice/lock) deleted, replaced by
// another file or deleted and made anew while one batch holds the home's
// lock and a second batch starts on the same home: the second waits for the
// first, so every number is given once, on one ledger line, and the home is
// consistent afterwards.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tool_home_check.h"
#include "tool_runner.h"

namespace qalo::faults {
namespace {

using invoice_tool::testing::exists;
using invoice_tool::testing::run_program;
using invoice_tool::testing::run_result;
using invoice_tool::testing::run_tool;
using invoice_tool::testing::temp_dir;
using invoice_tool::testing::tool_process;
using invoice_tool::testing::write_converter;
using invoice_tool::testing::write_file;

// Rounds are scaled down in the slower sanitizer tree.
constexpr int rounds = QALO_FAULT_SCALE >= 100 ? 2 : 1;
constexpr int first_lines = 6;
constexpr int second_lines = 30;

std::string batch_text(const std::string& who, int lines) {
  std::string text = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tfile_tag\n";
  for (int line = 0; line < lines; ++line) {
    text += "2026-12-18\t2027-01-17\t" + who + " " + std::to_string(line) + "\tWork\t10\t2\t" + who + "\n";
  }
  return text;
}

// What is done to the lock file while the first batch holds the home.
enum class attack { remove, move_over, remove_and_make };
struct attack_case {
  const char* what;
  attack how;
};

void apply(attack how, const std::string& home) {
  const std::string lock = home + "/invoice/lock";
  switch (how) {
    case attack::remove:
      ASSERT_EQ(::unlink(lock.c_str()), 0);
      break;
    case attack::move_over:
      write_file(home + "/restored-lock", "");
      ASSERT_EQ(::rename((home + "/restored-lock").c_str(), lock.c_str()), 0);
      break;
    case attack::remove_and_make:
      ASSERT_EQ(::unlink(lock.c_str()), 0);
      write_file(lock, "");
      break;
  }
}

// The numbers printed on standard output, one "NUMBER<TAB>PATH" a line;
// every path exists.
std::multiset<std::uint64_t> printed_numbers(const std::string& out) {
  std::multiset<std::uint64_t> numbers;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    if (tab == std::string::npos) continue;
    numbers.insert(std::stoull(line.substr(0, tab)));
    EXPECT_TRUE(exists(line.substr(tab + 1))) << line;
  }
  return numbers;
}

TEST(LostLockFile, LetsNoSecondBatchIn) {
  const attack_case cases[] = {
      {"rm", attack::remove},
      {"mv over it", attack::move_over},
      {"rm and made anew", attack::remove_and_make},
  };
  for (int round = 0; round < rounds; ++round) {
    for (const attack_case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      temp_dir home;
      ASSERT_EQ(run_tool(invoice_tool::testing::init_args(home.path())).status, 0);
      // A home set up by an older version has the lock file.
      if (!exists(home.path() + "/invoice/lock")) write_file(home.path() + "/invoice/lock", "");
      const std::string bin = home.path() + "/bin";
      ASSERT_EQ(run_program({"mkdir", bin}).status, 0);
      // The first conversion says it has started and waits for the word to
      // go on; the rest run straight through.
      write_converter(bin,
                      "#!/bin/sh\nif [ ! -e \"$MARK\" ]; then\n  touch \"$MARK\"\n"
                      "  while [ ! -e \"$GO\" ]; do sleep 0.01; done\nfi\nexec /usr/bin/rsvg-convert \"$@\"\n");
      const std::string mark = home.path() + "/converting";
      const std::string go = home.path() + "/go";
      const std::string first_file = home.path() + "/first.tsv";
      const std::string second_file = home.path() + "/second.tsv";
      write_file(first_file, batch_text("first", first_lines));
      write_file(second_file, batch_text("second", second_lines));

      tool_process first({"batch", "-j", "1", "--home", home.path(), first_file},
                         {"PATH=" + bin + ":/usr/bin:/bin", "MARK=" + mark, "GO=" + go});
      // Its first invoice is numbered and rendering: it holds the home.
      while (!exists(mark) && !first.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ASSERT_FALSE(first.finished()) << first.wait().err;
      apply(c.how, home.path());
      if (::testing::Test::HasFatalFailure()) return;

      tool_process second({"batch", "--svg-only", "--home", home.path(), second_file});
      // The second must queue behind the first, which it says after a
      // second; one that got in runs to its end meanwhile.
      const std::string waiting =
          "qalo-invoice: waiting for another qalo-invoice to finish with " + home.path() + "/invoice\n";
      while (!second.finished() && second.err_so_far() != waiting) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      write_file(go, "");
      run_result a = first.wait();
      run_result b = second.wait();
      EXPECT_EQ(a.status, 0) << a.err;
      EXPECT_EQ(b.status, 0) << b.err;
      EXPECT_EQ(a.err, first_file + ": issued " + std::to_string(first_lines) + ", failed 0\n");
      EXPECT_EQ(b.err, waiting + second_file + ": issued " + std::to_string(second_lines) + ", failed 0\n");

      std::multiset<std::uint64_t> numbers = printed_numbers(a.out);
      std::multiset<std::uint64_t> second_numbers = printed_numbers(b.out);
      numbers.insert(second_numbers.begin(), second_numbers.end());
      EXPECT_EQ(numbers.size(), static_cast<std::size_t>(first_lines + second_lines));
      EXPECT_EQ(std::set<std::uint64_t>(numbers.begin(), numbers.end()).size(), numbers.size())
          << "a number was printed twice";
      EXPECT_EQ(expect_accounted(home.path()), static_cast<std::uint64_t>(first_lines + second_lines));
      run_result check = run_tool({"check", "--home", home.path()});
      EXPECT_EQ(check.status, 0) << check.out;
      EXPECT_EQ(check.out, "counter " + std::to_string(first_lines + second_lines) + ", ledger " +
                               std::to_string(first_lines + second_lines) + " invoices, 0 void\nconsistent\n");
    }
  }
}

}  // namespace
}  // namespace qalo::faults
