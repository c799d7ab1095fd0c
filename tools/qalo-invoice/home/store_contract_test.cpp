// What every store of a home promises (home/store.h), held to each kind of
// store there is: a new kind adds its store_kind to the Values at the end.
#include "qalo-invoice/home/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/home/directory_store.h"
#include "ledger_fixtures.h"
#include "qalo-invoice/io/files.h"
#include "qalo/test_support/files.h"
#include "qalo/test_support/temp_dir.h"

namespace qalo::invoice_tool {
namespace {

using qalo::bz::invoice;

using store_factory = std::function<std::unique_ptr<home_store>(const std::string& scratch_dir)>;

// A kind of store the contract is held to.
struct store_kind {
  std::string name;
  // Opens the home kept in `scratch_dir`, making an empty one (no number
  // given out, no entry) when there is none yet.
  store_factory open;
  // Leaves the ledger of the home in `scratch_dir` as an append stopped
  // after its first `size` bytes would; empty for a store whose appends
  // cannot tear.
  std::function<void(const std::string& scratch_dir, std::uint64_t size)> tear;
  // Adds `bytes` to the payments events of the home in `scratch_dir` as
  // they stand, not as append_payment() writes them: a damaged line, or
  // without its line end an append stopped part-way; empty for a store
  // that can hold neither.
  std::function<void(const std::string& scratch_dir, const std::string& bytes)> add_to_payments;
};

void PrintTo(const store_kind& kind, std::ostream* os) { *os << kind.name; }

// A home as init leaves it: a counter of 0 and an empty ledger.
std::unique_ptr<home_store> open_directory_store(const std::string& scratch_dir) {
  const home_paths paths(scratch_dir);
  std::string failure = make_directories(paths.invoice);
  if (failure.empty()) failure = make_home_files(paths, "", [](const std::string&, bool) {});
  if (!failure.empty()) ADD_FAILURE() << failure;
  return std::make_unique<directory_store>(paths);
}

void tear_directory_ledger(const std::string& scratch_dir, std::uint64_t size) {
  ASSERT_EQ(truncate_to(home_paths(scratch_dir).ledger, size), "");
}

void add_to_directory_payments(const std::string& scratch_dir, const std::string& bytes) {
  ASSERT_EQ(append_whole(home_paths(scratch_dir).payments, bytes), "");
}

store_kind directory_kind() {
  store_kind kind;
  kind.name = "directory";
  kind.open = open_directory_store;
  kind.tear = tear_directory_ledger;
  kind.add_to_payments = add_to_directory_payments;
  return kind;
}

// Entries numbered `first` on, to `client`, as numbering gives them.
std::vector<issued_invoice> entries_from(std::uint64_t first, std::size_t count, const std::string& client) {
  std::vector<issued_invoice> entries;
  for (std::size_t i = 0; i < count; ++i) {
    entries.push_back(testing::issued_entry(first + i, "2026-12-18", "2027-01-17", client, 100.0 + i, 20));
  }
  return entries;
}

std::vector<std::string> lines_of(const std::vector<issued_invoice>& entries) {
  std::vector<std::string> lines;
  for (const issued_invoice& entry : entries) lines.push_back(entry_line(entry));
  return lines;
}

// What a store reads of its ledger: the summary, and each entry's line.
struct ledger_read {
  ledger_summary summary;
  std::vector<std::string> lines;
};

ledger_read read_all(const home_store& store) {
  ledger_read read;
  std::size_t expected_line = 1;
  result<ledger_summary> summary = store.read_entries([&](std::size_t line, issued_invoice& entry) {
    EXPECT_GE(line, expected_line);  // in the order appended
    expected_line = line + 1;
    read.lines.push_back(entry_line(entry));
  });
  EXPECT_TRUE(summary.ok()) << summary.error();
  if (summary.ok()) read.summary = std::move(summary).value();
  return read;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs `work` in a child process and gives its pid; the child ends with
// what `work` returns.
pid_t in_child(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  return child;
}

// How the child `pid` ended, as waitpid() tells it.
int ended(pid_t pid) {
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return status;
}

class StoreContract : public ::testing::TestWithParam<store_kind> {
 protected:
  std::unique_ptr<home_store> open() const { return GetParam().open(dir_.path()); }
  const std::string& scratch() const { return dir_.path(); }

  // Numbers `count` entries to `client` as numbering does, the lock held
  // exclusive: appended past the counter, then counted. The entries, or
  // none when a step failed (0 from the child's view).
  static std::vector<issued_invoice> number_block(home_store& store, std::size_t count, const std::string& client) {
    result<std::unique_ptr<store_lock>> locked = store.lock(lock_mode::exclusive, lock_wait{});
    if (!locked.ok()) return {};
    result<std::uint64_t> counter = store.read_counter();
    if (!counter.ok()) return {};
    std::vector<issued_invoice> entries = entries_from(invoice::base_id + counter.value() + 1, count, client);
    if (!store.append_entries(entries).ok() || !store.set_counter(counter.value() + count).empty()) return {};
    return entries;
  }

 private:
  test_support::temp_dir dir_;
};

TEST_P(StoreContract, AppendedBlocksReadBackInOrderAtTheirPlaces) {
  std::unique_ptr<home_store> store = open();
  std::vector<std::string> all;
  std::uint64_t after = 0;  // the place after the last one given
  std::uint64_t number = invoice::base_id + 1;
  for (std::size_t count : {1, 3, 0, 2}) {
    SCOPED_TRACE("a block of " + std::to_string(count));
    const std::vector<issued_invoice> entries = entries_from(number, count, "Block " + std::to_string(count));
    result<appended_block> appended = store->append_entries(entries);
    ASSERT_TRUE(appended.ok()) << appended.error();
    ASSERT_EQ(appended.value().places.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      const ledger_place& place = appended.value().places[i];
      EXPECT_EQ(place.number, number + i);
      EXPECT_GE(place.offset, after);
      after = place.offset + 1;
      result<issued_invoice> at = store->entry_at(place);
      ASSERT_TRUE(at.ok()) << at.error();
      EXPECT_EQ(entry_line(at.value()), entry_line(entries[i]));
    }
    all = joined(all, lines_of(entries));
    number += count;
  }
  // Another opener of the home reads the same.
  for (const std::unique_ptr<home_store>& reader : {std::move(store), open()}) {
    const ledger_read read = read_all(*reader);
    EXPECT_EQ(read.lines, all);
    EXPECT_EQ(read.summary.highest, number - 1);
    EXPECT_TRUE(read.summary.named.contains(invoice::base_id + 1));
    EXPECT_TRUE(read.summary.named.contains(number - 1));
    EXPECT_TRUE(read.summary.damaged.empty());
    EXPECT_TRUE(read.summary.word_problems.empty());
    EXPECT_FALSE(read.summary.cut_off);
  }
}

TEST_P(StoreContract, NoEntryAtAPlaceNoAppendGave) {
  std::unique_ptr<home_store> store = open();
  ASSERT_TRUE(store->append_entries(entries_from(invoice::base_id + 1, 1, "Acme")).ok());
  ledger_place nowhere;
  nowhere.number = invoice::base_id + 2;
  nowhere.offset = 1u << 30;
  EXPECT_FALSE(store->entry_at(nowhere).ok());
}

// The undo of a numbering whose counter could not be written.
TEST_P(StoreContract, CutTakesTheLastBlockBack) {
  std::unique_ptr<home_store> store = open();
  const std::vector<issued_invoice> kept = number_block(*store, 2, "Kept");
  ASSERT_EQ(kept.size(), 2u);
  const std::vector<issued_invoice> cut = entries_from(invoice::base_id + 3, 2, "Cut");
  result<appended_block> appended = store->append_entries(cut);
  ASSERT_TRUE(appended.ok()) << appended.error();
  ASSERT_EQ(store->cut_entries(appended.value()), "");

  const ledger_read read = read_all(*open());
  EXPECT_EQ(read.lines, lines_of(kept));
  EXPECT_EQ(read.summary.highest, invoice::base_id + 2);
  EXPECT_FALSE(read.summary.named.contains(invoice::base_id + 3));
  EXPECT_FALSE(read.summary.cut_off) << "nothing of it left";
  EXPECT_FALSE(store->entry_at(appended.value().places.back()).ok());
  // The numbers go out again, and where the cut block was.
  result<appended_block> again = store->append_entries(cut);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value().places.front().offset, appended.value().places.front().offset);
  EXPECT_EQ(read_all(*store).lines, joined(lines_of(kept), lines_of(cut)));
}

// An append stopped part-way, then the next append. A last line that lost
// its line end and whose number was not given out reads as absent and goes
// with the next append; one that the counter covers is kept.
TEST_P(StoreContract, ATornTailReadsAsAbsentUntilTheNextAppendRepairsIt) {
  if (!GetParam().tear) GTEST_SKIP() << "its appends cannot tear";
  struct torn_case {
    const char* name;
    std::size_t keep_line;     // of the block of two, the line the tear falls in
    std::size_t keep_bytes;    // of that line; its whole length less one: all but its line end
    std::uint64_t counter;     // set after the tear
    std::size_t whole;         // of the block's entries, those read
    bool torn;                 // the tear reads as a torn tail
    std::size_t damaged;       // lines read as damaged
  };
  const std::size_t all_but_its_end = ~std::size_t{0};
  const torn_case cases[] = {
      {"the first line cut mid-way, its number not counted", 0, 20, 1, 0, true, 0},
      {"the second line cut mid-way, its number not counted", 1, 20, 2, 1, true, 0},
      {"the second line cut mid-way, the counter at it", 1, 20, 3, 1, true, 0},
      {"the second line cut mid-way, the counter past it", 1, 20, 4, 1, false, 1},
      {"the second line lost only its line end, counted", 1, all_but_its_end, 3, 2, false, 0},
  };
  for (const torn_case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::temp_dir dir;
    std::unique_ptr<home_store> store = GetParam().open(dir.path());
    const std::vector<issued_invoice> first = number_block(*store, 1, "First");
    const std::vector<issued_invoice> block = entries_from(invoice::base_id + 2, 2, "Torn");
    result<appended_block> appended = store->append_entries(block);
    ASSERT_TRUE(appended.ok()) << appended.error();
    const std::uint64_t line_start = appended.value().places[c.keep_line].offset;
    const std::size_t line_size = entry_line(block[c.keep_line]).size();
    GetParam().tear(dir.path(), line_start + (c.keep_bytes == all_but_its_end ? line_size - 1 : c.keep_bytes));
    ASSERT_EQ(store->set_counter(c.counter), "");

    std::vector<std::string> expected = joined(lines_of(first), lines_of({block.begin(), block.begin() + c.whole}));
    std::unique_ptr<home_store> opener = GetParam().open(dir.path());
    const ledger_read torn = read_all(*opener);
    EXPECT_EQ(torn.lines, expected);
    EXPECT_EQ(torn.summary.damaged.size(), c.damaged);
    EXPECT_EQ(torn.summary.cut_off.has_value(), c.torn);
    result<std::optional<unterminated_line>> tail = opener->torn_tail();
    ASSERT_TRUE(tail.ok()) << tail.error();
    EXPECT_EQ(tail.value().has_value(), c.torn);

    const std::vector<issued_invoice> next = number_block(*opener, 1, "Next");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next.front().record.id, invoice::base_id + c.counter + 1);
    const ledger_read repaired = read_all(*GetParam().open(dir.path()));
    EXPECT_EQ(repaired.lines, joined(expected, lines_of(next)));
    EXPECT_EQ(repaired.summary.damaged.size(), c.damaged);
    EXPECT_FALSE(repaired.summary.cut_off);
    EXPECT_TRUE(repaired.summary.ends_with_line_end);
  }
}

// A process killed at each step of an append leaves, to the next opener,
// nothing of its block or all of it, and the lock free.
TEST_P(StoreContract, AKillAtAnyStepOfAnAppendLeavesNothingOrAll) {
  std::vector<std::string> steps;
  {
    test_support::temp_dir dir;
    std::unique_ptr<home_store> store = GetParam().open(dir.path());
    store->on_step([&steps](std::string_view step) { steps.emplace_back(step); });
    ASSERT_TRUE(store->append_entries(entries_from(invoice::base_id + 1, 2, "Steps")).ok());
  }
  ASSERT_FALSE(steps.empty());
  for (const std::string& step : steps) {
    SCOPED_TRACE("killed at " + step);
    test_support::temp_dir dir;
    const std::vector<issued_invoice> first = number_block(*GetParam().open(dir.path()), 1, "First");
    const std::vector<issued_invoice> block = entries_from(invoice::base_id + 2, 2, "Killed");
    const pid_t child = in_child([&] {
      std::unique_ptr<home_store> store = GetParam().open(dir.path());
      result<std::unique_ptr<store_lock>> locked = store->lock(lock_mode::exclusive, lock_wait{});
      store->on_step([&step](std::string_view reached) {
        if (reached == step) ::raise(SIGKILL);
      });
      return locked.ok() && store->append_entries(block).ok() ? 3 : 4;  // either way, not killed
    });
    const int status = ended(child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    std::unique_ptr<home_store> opener = GetParam().open(dir.path());
    result<std::unique_ptr<store_lock>> free = opener->try_lock(lock_mode::exclusive);
    ASSERT_TRUE(free.ok()) << free.error();
    EXPECT_TRUE(free.value());
    const ledger_read read = read_all(*opener);
    const std::vector<std::string> none = lines_of(first);
    const std::vector<std::string> all = joined(none, lines_of(block));
    EXPECT_TRUE(read.lines == none || read.lines == all) << read.lines.size() << " entries";
    // Before its first step nothing of the block is durable; after its last
    // the whole block is.
    if (step == steps.front()) {
      EXPECT_EQ(read.lines, none);
    }
    if (step == steps.back()) {
      EXPECT_EQ(read.lines, all);
    }
    EXPECT_TRUE(read.summary.damaged.empty());
    // Its numbers are not counted, but named: the next numbering counts
    // past them.
    EXPECT_EQ(read.summary.highest, read.lines == all ? invoice::base_id + 3 : invoice::base_id + 1);
    EXPECT_EQ(opener->read_counter().value(), 1u);
  }
}

// Several processes numbering at once, each under the exclusive lock:
// every entry is read back once, each block whole and in the order counted.
TEST_P(StoreContract, ConcurrentAppendersNeverInterleave) {
  const std::size_t processes = 4;
  const std::size_t rounds = 5;
  const std::size_t per_block = 3;
  std::vector<pid_t> children;
  for (std::size_t p = 0; p < processes; ++p) {
    children.push_back(in_child([&, p] {
      std::unique_ptr<home_store> store = open();
      for (std::size_t r = 0; r < rounds; ++r) {
        if (number_block(*store, per_block, "Process " + std::to_string(p)).empty()) return 1;
      }
      return 0;
    }));
  }
  for (pid_t child : children) {
    const int status = ended(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  std::vector<issued_invoice> entries;
  result<ledger_summary> summary =
      open()->read_entries([&entries](std::size_t, issued_invoice& entry) { entries.push_back(entry); });
  ASSERT_TRUE(summary.ok()) << summary.error();
  ASSERT_EQ(entries.size(), processes * rounds * per_block);
  EXPECT_TRUE(summary.value().damaged.empty());
  std::map<std::string, std::size_t> per_process;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].record.id, invoice::base_id + 1 + i);
    EXPECT_EQ(entries[i].record.client_ref, entries[i - i % per_block].record.client_ref) << "entry " << i;
    ++per_process[entries[i].record.client_ref];
  }
  EXPECT_EQ(per_process.size(), processes);
  for (const auto& [client, count] : per_process) EXPECT_EQ(count, rounds * per_block) << client;
  EXPECT_EQ(open()->read_counter().value(), entries.size());
}

TEST_P(StoreContract, TheLockExcludesWhatItsModeExcludes) {
  const struct {
    lock_mode held;
    lock_mode tried;
    bool taken;
  } cases[] = {
      {lock_mode::exclusive, lock_mode::exclusive, false},
      {lock_mode::exclusive, lock_mode::shared, false},
      {lock_mode::shared, lock_mode::exclusive, false},
      {lock_mode::shared, lock_mode::shared, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.held == lock_mode::shared ? "shared" : "exclusive") + " held, " +
                 (c.tried == lock_mode::shared ? "shared" : "exclusive") + " tried");
    std::unique_ptr<home_store> holder = open();
    std::unique_ptr<home_store> other = open();
    result<std::unique_ptr<store_lock>> held = holder->lock(c.held, lock_wait{});
    ASSERT_TRUE(held.ok()) << held.error();
    result<std::unique_ptr<store_lock>> tried = other->try_lock(c.tried);
    ASSERT_TRUE(tried.ok()) << tried.error();
    EXPECT_EQ(static_cast<bool>(tried.value()), c.taken);
    tried.value().reset();
    held.value().reset();
    result<std::unique_ptr<store_lock>> after = other->try_lock(lock_mode::exclusive);
    ASSERT_TRUE(after.ok()) << after.error();
    EXPECT_TRUE(after.value()) << "once let go";
  }
}

TEST_P(StoreContract, PaymentsAppendAndReadBackWithTheirIds) {
  std::unique_ptr<home_store> store = open();
  payment_event refund = testing::payment_of(0, 16672, "2026-12-20", 500, "Back");
  refund.what = payment_event::kind::refund;
  refund.credit = 16673;
  const std::vector<payment_event> events = {
      testing::payment_of(0, 16671, "2026-12-18", 12000, "BACS 1"),
      testing::payment_of(0, 16672, "2026-12-19", 6000),
      testing::reversal_of(0, 1, 16671, "2026-12-20"),
      refund,
  };
  std::vector<payment_event> appended;
  for (payment_event event : events) {
    result<payments_summary> before = store->read_payments({}, {});
    ASSERT_TRUE(before.ok()) << before.error();
    result<std::uint64_t> id = store->next_event_id(before.value());
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(id.value(), before.value().lines + 1);
    event.id = id.value();
    ASSERT_EQ(store->append_payment(before.value(), event), "");
    appended.push_back(event);
  }
  std::vector<std::string> payments, refunds;
  auto note = [](std::vector<std::string>& into) {
    return [&into](std::size_t line, const payment_event& event, bool reversed) {
      into.push_back(std::to_string(line) + ": " + payment_line(event) + (reversed ? " reversed" : ""));
    };
  };
  result<payments_summary> read = open()->read_payments(note(payments), note(refunds));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(payments, (std::vector<std::string>{"1: " + payment_line(appended[0]) + " reversed",
                                                "2: " + payment_line(appended[1])}));
  EXPECT_EQ(refunds, (std::vector<std::string>{"4: " + payment_line(appended[3])}));
  EXPECT_EQ(read.value().paid_for(16671), 0);
  EXPECT_EQ(read.value().paid_for(16672), 6000);
  EXPECT_EQ(read.value().refunded_against(16673), 500);
  EXPECT_EQ(read.value().reversed, (std::map<std::uint64_t, std::uint64_t>{{1, 3}}));
  EXPECT_TRUE(read.value().problems.empty());
  EXPECT_EQ(open()->next_event_id(read.value()).value(), 5u);
}

// Appends each of `events` as the commands do, its id the next one, and
// gives them with their ids.
std::vector<payment_event> append_events(home_store& store, std::vector<payment_event> events) {
  for (payment_event& event : events) {
    result<payments_summary> before = store.read_payments({}, {});
    EXPECT_TRUE(before.ok()) << before.error();
    if (!before.ok()) return {};
    event.id = store.next_event_id(before.value()).value();
    EXPECT_EQ(store.append_payment(before.value(), event), "");
  }
  return events;
}

payment_event refund_of(std::uint64_t credit, std::uint64_t invoice, const std::string& date, std::int64_t pence) {
  payment_event refund = testing::payment_of(0, invoice, date, pence);
  refund.what = payment_event::kind::refund;
  refund.credit = credit;
  return refund;
}

// What read_events() hands out of `summary`, each event as "LINE: EVENT'S LINE".
std::vector<std::string> events_read(const home_store& store, const payments_summary& summary) {
  std::vector<std::string> lines;
  EXPECT_EQ(store.read_events(summary, [&](std::size_t line, const payment_event& event) {
    lines.push_back(std::to_string(line) + ": " + payment_line(event));
  }), "");
  return lines;
}

std::vector<std::string> numbered(const std::vector<std::pair<std::size_t, payment_event>>& events) {
  std::vector<std::string> lines;
  for (const auto& [line, event] : events) lines.push_back(std::to_string(line) + ": " + payment_line(event));
  return lines;
}

TEST_P(StoreContract, EventsAreHandedOutInOrderReversalsToo) {
  std::unique_ptr<home_store> store = open();
  result<payments_summary> none = store->read_payments({}, {});
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_TRUE(events_read(*store, none.value()).empty());

  payment_event refund_reversal = testing::reversal_of(0, 4, 16672, "2026-12-21");
  refund_reversal.what = payment_event::kind::refund_reversal;
  refund_reversal.credit = 16673;
  const std::vector<payment_event> events =
      append_events(*store, {testing::payment_of(0, 16671, "2026-12-18", 12000, "BACS 1"),
                             testing::payment_of(0, 16672, "2026-12-19", 6000),
                             testing::reversal_of(0, 1, 16671, "2026-12-20"),
                             refund_of(16673, 16672, "2026-12-20", 500), refund_reversal});
  ASSERT_EQ(events.size(), 5u);
  result<payments_summary> read = open()->read_payments({}, {});
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(events_read(*open(), read.value()),
            numbered({{1, events[0]}, {2, events[1]}, {3, events[2]}, {4, events[3]}, {5, events[4]}}));
}

// Damaged lines and events that do not fit those before them are left
// out, as the summary names them; so are an append stopped part-way and,
// for a reader of an earlier summary, what was appended since.
TEST_P(StoreContract, EventsLeaveOutWhatTheSummaryDoesNotRead) {
  if (!GetParam().add_to_payments) GTEST_SKIP() << "this store holds no damaged or torn events";
  std::unique_ptr<home_store> store = open();
  const std::vector<payment_event> first = append_events(*store, {testing::payment_of(0, 16671, "2026-12-18", 12000)});
  GetParam().add_to_payments(scratch(), "payment id=2 invoice=16671 date=2026-13-01 amount=1.00\n");
  const std::vector<payment_event> later = append_events(
      *store, {testing::payment_of(0, 16672, "2026-12-19", 6000), testing::reversal_of(0, 9, 16672, "2026-12-20")});
  const std::string torn = payment_line(testing::payment_of(5, 16671, "2026-12-21", 100));
  GetParam().add_to_payments(scratch(), torn.substr(0, torn.size() / 2));
  result<payments_summary> before = store->read_payments({}, {});
  ASSERT_TRUE(before.ok()) << before.error();
  ASSERT_EQ(before.value().problems.size(), 2u);
  ASSERT_FALSE(before.value().ends_with_line_end);
  const std::vector<std::string> sound = numbered({{1, first[0]}, {3, later[0]}});
  EXPECT_EQ(events_read(*store, before.value()), sound);

  // The next append closes the torn line, which stays left out.
  const std::vector<payment_event> after = append_events(*store, {testing::payment_of(0, 16672, "2026-12-22", 700)});
  EXPECT_EQ(events_read(*open(), before.value()), sound) << "an earlier summary reads no further";
  result<payments_summary> now = open()->read_payments({}, {});
  ASSERT_TRUE(now.ok()) << now.error();
  EXPECT_EQ(events_read(*open(), now.value()), joined(sound, numbered({{6, after[0]}})));
}

TEST_P(StoreContract, ClientsWrittenAreLoadedBack) {
  std::unique_ptr<home_store> store = open();
  result<client_book> none = store->load_clients();
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_TRUE(none.value().clients.empty());

  client_book book;
  for (const auto& [key, name, country] : {std::tuple{"acme", "Acme Ltd", "GB"}, std::tuple{"bolt", "Bolt GmbH", "DE"}}) {
    client_entry client;
    client.key = key;
    ASSERT_EQ(set_client_value(client, "name", name), "");
    ASSERT_EQ(set_client_value(client, "country", country), "");
    book.clients.push_back(client);
  }
  for (std::size_t kept : {2, 1}) {
    book.clients.resize(kept);
    ASSERT_EQ(store->write_clients(book), "");
    result<client_book> loaded = open()->load_clients();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(format_clients(loaded.value()), format_clients(book));
  }
}

TEST_P(StoreContract, SnapshotsAreReadBackByTheirHashes) {
  std::unique_ptr<home_store> store = open();
  render_source source;
  ASSERT_EQ(parse_profile("trading_name = Bramble Design\naddress_line1 = 12 High Street\npostcode = LS1 4AB\n",
                          "profile", source.profile),
            "");
  source.template_svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>{{client_ref}}</text></svg>\n";
  const snapshot_hashes hashes = snapshot_hashes_of(source);
  const std::string profile_hash = hashes.profile;
  const std::string template_hash = hashes.template_svg;
  ASSERT_EQ(store->store_snapshots(source), "");
  ASSERT_EQ(store->store_snapshots(source), "") << "stored once, and the same again";

  result<render_source> read = open()->read_snapshots(profile_hash, template_hash);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(format_profile(read.value().profile), format_profile(source.profile));
  EXPECT_EQ(read.value().template_svg, source.template_svg);
  for (const auto& [profile, template_svg] : {std::pair{template_hash, template_hash},
                                              std::pair{profile_hash, profile_hash},
                                              std::pair{std::string("not a hash"), template_hash}}) {
    EXPECT_FALSE(store->read_snapshots(profile, template_svg).ok()) << profile << " " << template_svg;
  }
}

// What numbering and resuming a batch read of the ledger, and the repairs
// of what check finds, which leave a whole home as it is.
TEST_P(StoreContract, TheIndexNamesWhatWasNumberedAndRepairsKeepAWholeHome) {
  std::unique_ptr<home_store> store = open();
  result<ledger_index> empty = store->index_entries();
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_EQ(empty.value().highest, 0u);
  const std::vector<issued_invoice> entries = number_block(*store, 3, "Indexed");
  ASSERT_EQ(entries.size(), 3u);
  ASSERT_EQ(store->end_last_entry(), "");
  ASSERT_EQ(store->close_torn_payment(), "");
  result<ledger_index> indexed = open()->index_entries();
  ASSERT_TRUE(indexed.ok()) << indexed.error();
  EXPECT_EQ(indexed.value().highest, invoice::base_id + 3);
  for (const issued_invoice& entry : entries) EXPECT_TRUE(indexed.value().named.contains(entry.record.id));
  EXPECT_FALSE(indexed.value().named.contains(invoice::base_id + 4));
  const ledger_read read = read_all(*open());
  EXPECT_EQ(read.lines, lines_of(entries));
  EXPECT_TRUE(read.summary.damaged.empty());
  result<payments_summary> payments = store->read_payments({}, {});
  ASSERT_TRUE(payments.ok()) << payments.error();
  EXPECT_EQ(payments.value().lines, 0u);
  for (store_part part : {store_part::ledger, store_part::payments, store_part::clients}) {
    EXPECT_FALSE(store->name_of(part).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContract,
                         ::testing::Values(directory_kind()),
                         [](const ::testing::TestParamInfo<store_kind>& info) { return info.param.name; });

// The directory home's files, written by the store as the tool writes
// them.
TEST(DirectoryStore, WritesTheFilesAsTheToolDoes) {
  test_support::temp_dir dir;
  const home_paths paths(dir.path());
  std::unique_ptr<home_store> store = open_directory_store(dir.path());
  const std::vector<issued_invoice> entries = entries_from(invoice::base_id + 1, 2, "Acme");
  ASSERT_TRUE(store->append_entries(entries).ok());
  ASSERT_EQ(store->set_counter(2), "");
  const payment_event paid = testing::payment_of(1, 16671, "2026-12-19", 12000, "BACS 12%");
  result<payments_summary> none = store->read_payments({}, {});
  ASSERT_TRUE(none.ok());
  ASSERT_EQ(store->append_payment(none.value(), paid), "");
  EXPECT_EQ(test_support::read_file(paths.ledger), entry_line(entries[0]) + entry_line(entries[1]));
  EXPECT_EQ(test_support::read_file(paths.counter), "2");
  EXPECT_EQ(test_support::read_file(paths.payments), payment_line(paid));
}

// What the repairs of check mend in the directory home's files, byte for
// byte: a ledger's last line that lost only its line end is ended, a
// payments line cut short is closed, and each is left alone when whole.
TEST(DirectoryStore, RepairsEndTheLedgerAndCloseATornPayment) {
  test_support::temp_dir dir;
  const home_paths paths(dir.path());
  std::unique_ptr<home_store> store = open_directory_store(dir.path());
  const std::string line = entry_line(entries_from(invoice::base_id + 1, 1, "Acme").front());
  const std::string paid = payment_line(testing::payment_of(1, 16671, "2026-12-19", 12000));
  ASSERT_TRUE(test_support::write_file(paths.ledger, line.substr(0, line.size() - 1)));
  ASSERT_TRUE(test_support::write_file(paths.payments, paid + paid.substr(0, 9)));
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_EQ(store->end_last_entry(), "");
    ASSERT_EQ(store->close_torn_payment(), "");
    EXPECT_EQ(test_support::read_file(paths.ledger), line);
    EXPECT_EQ(test_support::read_file(paths.payments), paid + paid.substr(0, 9) + " torn\n");
  }
  EXPECT_EQ(store->name_of(store_part::ledger), paths.ledger);
  EXPECT_EQ(store->name_of(store_part::payments), paths.payments);
  EXPECT_EQ(store->name_of(store_part::clients), paths.clients);
}

}  // namespace
}  // namespace qalo::invoice_tool
