#pragma once
// What the tool fault tests check in an invoice home after each run.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "tool_runner.h"

namespace qalo::faults {

// `n` rounds as QALO_FAULT_SCALE (a percentage) scales them, at least one:
// the slower sanitizer tree runs fewer.
constexpr int scaled(int n) { return n * QALO_FAULT_SCALE / 100 > 0 ? n * QALO_FAULT_SCALE / 100 : 1; }

// The ledger of `home`, read with the tool's own reader; a damaged line
// fails the test.
struct ledger_view {
  std::map<std::uint64_t, int> invoices;  // number -> lines holding it (void ones aside)
  std::set<std::uint64_t> voids;
  std::map<std::pair<std::string, std::string>, int> batch_lines;  // (batch, its line) -> invoices
  std::map<std::uint64_t, std::string> client;                     // number -> client_ref
};

inline ledger_view read_ledger_view(const std::string& home) {
  ledger_view view;
  std::string text = invoice_tool::testing::read_file(home + "/invoice/ledger").value_or("");
  // A last line without its line end is a write a kill cut off, before its
  // number was given out: past the counter (or with no number to read),
  // and no trace of an invoice; the next run removes it.
  if (!text.empty() && text.back() != '\n') {
    const std::size_t start = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
    std::uint64_t counter = 0;
    std::istringstream(invoice_tool::testing::read_file(home + "/invoice/lastiid").value_or("0")) >> counter;
    const std::optional<std::uint64_t> number = invoice_tool::number_word(text.substr(start));
    EXPECT_TRUE(!number || *number <= qalo::bz::invoice::base_id || *number > qalo::bz::invoice::base_id + counter)
        << "an unterminated last line within the counter: " << text.substr(start);
    text.erase(start);
  }
  std::istringstream input(text);
  invoice_tool::read_entries(
      input,
      [&view](std::size_t, const invoice_tool::issued_invoice& entry) {
        if (entry.is_void()) {
          view.voids.insert(entry.record.id);
          return;
        }
        ++view.invoices[entry.record.id];
        view.client[entry.record.id] = entry.record.client_ref;
        // A batch line is its content and occurrence (key, seq); older
        // entries name only its line number.
        const invoice_tool::batch_origin& origin = entry.batch;
        auto count = [](const std::optional<std::uint64_t>& n) { return n ? std::to_string(*n) : std::string(); };
        const std::string line = origin.key.empty() ? "line " + count(origin.line)
                                                    : "key " + origin.key + " seq " + count(origin.seq);
        if (!origin.batch.empty()) ++view.batch_lines[{origin.batch, line}];
      },
      [](std::size_t line, const std::string& reason) { ADD_FAILURE() << "ledger line " << line << ": " << reason; });
  return view;
}

// Every number from the first to the counter is in the ledger exactly once
// (as an invoice or void), and no batch line was billed twice. Past the
// counter the ledger holds no number, except, when `killed`, those whose
// lines were written just before the kill came, which the next start (or
// check --repair) counts: the numbers right after the counter, without a
// gap, at most `block` of them (the lines a batch numbers at once).
// Returns the counter.
inline std::uint64_t expect_accounted(const std::string& home, bool killed = false, std::uint64_t block = 1) {
  const std::string text = invoice_tool::testing::read_file(home + "/invoice/lastiid").value_or("<missing>");
  std::uint64_t counter = 0;
  std::istringstream(text) >> counter;
  EXPECT_EQ(std::to_string(counter), text) << "the counter holds plain digits";
  const std::uint64_t last_counted = qalo::bz::invoice::base_id + counter;
  ledger_view view = read_ledger_view(home);
  std::uint64_t counted = 0, uncounted = 0;
  for (const auto& [number, lines] : view.invoices) {
    EXPECT_EQ(lines, 1) << "number " << number << " given twice";
    EXPECT_EQ(view.voids.count(number), 0u) << "number " << number << " both issued and void";
    EXPECT_GT(number, qalo::bz::invoice::base_id);
    if (number <= last_counted) {
      ++counted;
    } else {
      ++uncounted;
      // Numbers are read in ascending order: those past the counter follow it without a gap.
      EXPECT_EQ(number, last_counted + uncounted) << "number " << number << " is far past the counter";
    }
  }
  for (std::uint64_t number : view.voids) (number <= last_counted ? counted : uncounted) += 1;
  EXPECT_EQ(counted, counter) << "a counted number is in no ledger line";
  EXPECT_LE(uncounted, killed ? block : 0u) << "ledger lines past the counter " << counter;
  for (const auto& [source, invoices] : view.batch_lines) {
    EXPECT_EQ(invoices, 1) << "batch " << source.first << " " << source.second << " billed " << invoices << " times";
  }
  return counter;
}

// Runs check; when it finds faults, they must all be ones --repair mends,
// and after --repair the home must be consistent.
inline void expect_consistent_after_repair(const std::string& home) {
  invoice_tool::testing::run_result check = invoice_tool::testing::run_tool({"check", "--home", home});
  if (check.status == 0) return;
  {
    std::vector<std::string> lines;
    std::istringstream in(check.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    const std::string& verdict = lines.back();
    // "N problems; 'qalo-invoice check --repair' mends N of them"
    std::string count = verdict.substr(0, verdict.find(' '));
    EXPECT_EQ(verdict.substr(verdict.size() - (count.size() + 8)), count + " of them") << check.out;
    invoice_tool::testing::run_result repair = invoice_tool::testing::run_tool({"check", "--home", home, "--repair"});
    ASSERT_EQ(repair.status, 0) << check.out << repair.out << repair.err;
  }
  EXPECT_EQ(invoice_tool::testing::run_tool({"check", "--home", home}).status, 0);
}

}  // namespace qalo::faults
