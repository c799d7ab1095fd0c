/*
 * Writes small ledgers into a temporary directory, reads them with index_ledger() and compares the
 * index with what the lines were built to hold. One test covers the numbers, size and line end of
 * a ledger with damage in it, one a missing file and an unreadable path, and one the lookups by
 * batch line. That last one hands the offsets it finds to entry_at(), so the index and the reader
 * have to agree on where a line starts.
 */
#include "qalo-invoice/home/ledger_index.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/input/content_hash.h"
#include "qalo/test_support/files.h"
#include "qalo/test_support/temp_dir.h"

namespace qalo::invoice_tool {
namespace {

// Gives a closed entry whose amounts add up (100 + 20 = 120), so the tests vary only the number
// and the origin. An origin of {} makes an entry that belongs to no batch.
issued_invoice entry(std::uint64_t number, batch_origin origin) {
  issued_invoice e;
  e.record.issue_date = "2026-12-18";
  e.record.due_date = "2027-01-17";
  e.record.client_ref = "Client";
  e.record.concept = "Support";
  e.record.subtotal = 100;
  e.record.total_vat = 20;
  e.record.total = 120;
  e.record.id = number;
  e.record.closed = true;
  e.batch = std::move(origin);
  return e;
}

// The origin of an entry of a batch line by its content, and of an older
// one by its line number.
batch_origin keyed(const std::string& batch, const std::string& key, std::uint64_t seq) {
  batch_origin origin;
  origin.batch = batch;
  origin.key = key;
  origin.seq = seq;
  return origin;
}
batch_origin older_line(const std::string& batch, std::uint64_t line) {
  batch_origin origin;
  origin.batch = batch;
  origin.line = line;
  return origin;
}

// Both are 16 lower-case hex digits, the form that hash_value() turns into the integers find()
// takes.
const std::string batch_a = "00000000000000aa";
const std::string key_1 = "0000000000000001";

// Nothing exists at path() until write() is called, which the missing-file test relies on.
class LedgerIndex : public ::testing::Test {
 protected:
  std::string path() const { return dir_.path() + "/ledger"; }
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  void write(const std::string& text) { ASSERT_TRUE(test_support::write_file(path(), text)); }

 private:
  test_support::temp_dir dir_;
};

// 16671 and 16673 are entries, 16672 is void, and 16675 comes from a damaged line whose first word
// still reads. The line of plain words names no number.
TEST_F(LedgerIndex, TheNumbersEveryLineNames) {
  const std::string text = entry_line(entry(16671, {})) + entry_line(void_entry(16672, "killed")) +
                           "16675 damaged further on\n" + "not a number at all\n" +
                           entry_line(entry(16673, {}));
  write(text.substr(0, text.size() - 1));  // the last line without its line end
  result<ledger_index> index = index_ledger(path());
  ASSERT_TRUE(index.ok()) << index.error();
  // 16673 comes after 16675 in the file, yet it joins the range 16671 to 16673. 16674 is named by
  // no line, so 16675 stays a range of its own.
  EXPECT_EQ(index.value().named.ranges(),
            (std::vector<number_set::range>{{16671, 16673}, {16675, 16675}}));
  EXPECT_EQ(index.value().highest, 16675u);
  EXPECT_EQ(index.value().size, text.size() - 1);
  EXPECT_FALSE(index.value().ends_with_line_end);
  // None of these entries has a batch origin, so they count as numbers but make no row.
  EXPECT_TRUE(index.value().rows.empty());
}

TEST_F(LedgerIndex, MissingReadsAsEmptyAndUnreadableFails) {
  result<ledger_index> missing = index_ledger(path());
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing.value().named.empty());
  EXPECT_EQ(missing.value().size, 0u);
  EXPECT_TRUE(missing.value().ends_with_line_end);

  // A directory at the path exists but cannot be read as a file, so it must give an error and not
  // pass for an empty ledger.
  ASSERT_EQ(::mkdir(path().c_str(), 0755), 0);
  result<ledger_index> directory = index_ledger(path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error(), path() + ": Is a directory");
}

// The last issued entry of a batch line wins; void ones and entries of
// other forms are not found; each place reads back as its entry.
TEST_F(LedgerIndex, FindsTheLastEntryOfABatchLine) {
  const std::string whole = "00000000000000ff";
  const std::string first = entry_line(entry(16671, keyed(batch_a, key_1, 1)));
  const std::string second = entry_line(entry(16672, keyed(batch_a, key_1, 2)));
  const std::string again = entry_line(entry(16673, keyed(batch_a, key_1, 1)));
  const std::string older = entry_line(entry(16674, older_line(whole, 3)));
  const std::string voided = entry_line(void_entry(16675, "killed"));
  // The line is well formed but its batch is not a hash, so it must add no row.
  const std::string bad = entry_line(entry(16676, keyed("nothex", key_1, 1)));
  const std::string damaged = "not a ledger line\n";
  // The damaged line comes first so that every wanted offset starts from its 18 bytes; an index
  // that left skipped lines out of its count would be wrong for every lookup.
  write(damaged + first + second + again + older + voided + bad);
  const std::size_t d = damaged.size();
  result<ledger_index> read = index_ledger(path());
  ASSERT_TRUE(read.ok()) << read.error();
  const ledger_index& index = read.value();
  std::uint64_t a = 0, k = 0, w = 0;
  // A hash that did not read would leave its 0 in place and make the lookups below meaningless, so
  // the test stops here.
  ASSERT_TRUE(hash_value(batch_a, a) && hash_value(key_1, k) && hash_value(whole, w));

  // A wanted offset is the sum of the sizes of the lines before the entry. The last case looks for
  // the older row with key 0, the key such rows store, so that only the older flag keeps the two
  // forms apart.
  struct {
    const char* what;
    std::optional<ledger_place> found;
    std::optional<ledger_place> wanted;
  } const cases[] = {
      {"seq 1: the later entry", index.find(a, k, 1), ledger_place{16673, d + first.size() + second.size()}},
      {"seq 2", index.find(a, k, 2), ledger_place{16672, d + first.size()}},
      {"seq 3: none", index.find(a, k, 3), std::nullopt},
      {"another batch", index.find(a + 1, k, 1), std::nullopt},
      {"older form", index.find_older(w, 3), ledger_place{16674, d + first.size() + second.size() + again.size()}},
      {"older form, another line", index.find_older(w, 2), std::nullopt},
      {"older form is not the newer", index.find(w, 0, 3), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.found.has_value(), c.wanted.has_value());
    // Both sides are empty here, so there is no place to compare or read back.
    if (!c.wanted) continue;
    EXPECT_EQ(c.found->number, c.wanted->number);
    EXPECT_EQ(c.found->offset, c.wanted->offset);
    result<issued_invoice> back = entry_at(path(), c.found->offset);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value().record.id, c.wanted->number);
  }
  // Five lines are entries that are not void: the repeat of seq 1 replaces the first row, and the
  // one with the bad batch is left out.
  EXPECT_EQ(index.rows.size(), 3u);  // the two lines of batch_a and the older one

  // Byte 0 does start a line, but the damaged one, which does not parse.
  result<issued_invoice> nowhere = entry_at(path(), 0);
  ASSERT_FALSE(nowhere.ok());
  EXPECT_EQ(nowhere.error(), path() + ": no ledger entry at byte 0");
  // 1 << 20 is 1048576, far past the end of this file; it gives the same kind of error as a line
  // that does not read.
  result<issued_invoice> past = entry_at(path(), 1 << 20);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error(), path() + ": no ledger entry at byte 1048576");
}

}  // namespace
}  // namespace qalo::invoice_tool
