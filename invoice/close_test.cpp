/*
 * Checks how invoices get their numbers and how the counter file behind them is kept. init loads
 * the file lastiid from the invoice home into the static prev_id; close and close_all check the
 * records, store the advanced counter and set id, total and closed. A number is the advanced
 * counter plus base_id (16670), so a stored 0 gives 16671. The refusal tests compare records,
 * prev_id and directory with their earlier state, because a refused close must change none of
 * them. homedir and prev_id are static and shared between records, so tests set them to known
 * values before the call under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "invoice/invoice.h"
#include "invoice/test_home.h"

namespace qalo::bz {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using testing::complete_record;
using testing::entries;
using testing::exists;
using testing::read_file;
using testing::write_file;

// Leaves the counter file to each test, which writes it, omits it or puts a directory in its place
// before calling init.
class Counter : public testing::invoice_home {};

TEST_F(Counter, InitReadsTheCounterAndCloseAdvancesIt) {
  write_file(inv() + "/lastiid", "0\n");
  CaptureStderr();
  EXPECT_TRUE(invoice::init(home()));
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(invoice::homedir, home() + "/invoice");

  invoice first = complete_record();
  ASSERT_EQ(first.close(), "");
  EXPECT_EQ(first.id, 16671u);
  // The complete record has subtotal 100 and VAT 21.
  EXPECT_EQ(first.total, 121);
  EXPECT_TRUE(first.closed);
  // The counter is written back as bare digits, without the newline it was read with.
  EXPECT_EQ(read_file(inv() + "/lastiid"), "1");

  invoice second = complete_record();
  ASSERT_EQ(second.close(), "");
  EXPECT_EQ(second.id, 16672u);
  EXPECT_EQ(read_file(inv() + "/lastiid"), "2");
  // No temporary file is left beside the counter.
  EXPECT_EQ(entries(inv()), std::vector<std::string>{"lastiid"});
}

// A stored 41 advances to 42, and 42 + 16670 = 16712.
TEST_F(Counter, NumbersContinueFromTheStoredCounter) {
  init_home("41");
  invoice r = complete_record();
  ASSERT_EQ(r.close(), "");
  EXPECT_EQ(r.id, 16712u);
  EXPECT_EQ(read_file(inv() + "/lastiid"), "42");
}

// Runs both forms of init on each bad content. The one-argument form prints to stderr without the
// cause; the other appends lines with the cause to the caller's string and prints nothing. Both
// return false, yet still set homedir.
TEST_F(Counter, InitReportsAnUnreadableCounter) {
  struct {
    const char* what;
    bool present;
    std::string content;
    // 5 in every row, the value set before the call: a failed init must not touch prev_id.
    std::uint64_t prev_id_after;
    const char* cause;  // in the lines that init(home, diagnostics) returns
  } const cases[] = {
      {"missing", false, "", 5, "No such file or directory"},
      {"empty", true, "", 5, "no decimal number"},
      {"only white space", true, " \n", 5, "no decimal number"},
      {"not a number", true, "abc", 5, "no decimal number"},
      {"out of range", true, "99999999999999999999999", 5, "number out of range"},
      {"one past the largest", true, "18446744073709551616", 5, "number out of range"},
      // Unsigned extraction would wrap these round to huge counters.
      {"minus one", true, "-1", 5, "no decimal number"},
      {"minus five after white space", true, " \n-5\n", 5, "no decimal number"},
      {"plus sign", true, "+3", 5, "no decimal number"},
      {"NUL before the digits", true, std::string("\0" "7", 2), 5, "no decimal number"},
  };
  const std::string path = home() + "/invoice/lastiid";
  const std::string lines = path + " cannot be read\nsuggestion: echo '0' > " + path + "\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous row's file, so that a row with present == false really finds none.
    std::filesystem::remove(inv() + "/lastiid");
    if (c.present) write_file(inv() + "/lastiid", c.content);
    invoice::prev_id = 5;
    // Cleared so that the check below proves that init sets homedir even when it fails; close
    // needs it to create the counter later.
    invoice::homedir.clear();
    CaptureStderr();
    EXPECT_FALSE(invoice::init(home()));
    EXPECT_EQ(GetCapturedStderr(), lines);
    EXPECT_EQ(invoice::homedir, home() + "/invoice");
    EXPECT_EQ(invoice::prev_id, c.prev_id_after);

    invoice::homedir.clear();
    // Text already in the string must survive, which shows that init appends and does not assign.
    std::string diagnostics = "earlier\n";
    CaptureStderr();
    EXPECT_FALSE(invoice::init(home(), diagnostics));
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(diagnostics, "earlier\n" + path + " cannot be read: " + c.cause + "\nsuggestion: echo '0' > " + path + "\n");
    EXPECT_EQ(invoice::homedir, home() + "/invoice");
    EXPECT_EQ(invoice::prev_id, c.prev_id_after);
  }
}

// On Linux a directory can be opened for reading and only the read fails, so this failure differs
// from a missing file and has its own cause text.
TEST_F(Counter, InitReportsACounterThatIsADirectory) {
  std::filesystem::create_directory(inv() + "/lastiid");
  invoice::prev_id = 5;
  const std::string path = home() + "/invoice/lastiid";
  CaptureStderr();
  EXPECT_FALSE(invoice::init(home()));
  EXPECT_EQ(GetCapturedStderr(), path + " cannot be read\nsuggestion: echo '0' > " + path + "\n");
  std::string diagnostics;
  EXPECT_FALSE(invoice::init(home(), diagnostics));
  EXPECT_EQ(diagnostics, path + " cannot be read: Is a directory\nsuggestion: echo '0' > " + path + "\n");
  EXPECT_EQ(invoice::prev_id, 5u);
}

// Digits are read as decimal up to the first other character: 007 is 7 and not octal, 0x10 stops
// at the x and gives 0, 5-1 gives 5. The last row is the largest 64-bit value, one below the row
// refused as out of range above.
TEST_F(Counter, InitReadsTheLeadingDigits) {
  struct {
    std::string content;
    std::uint64_t prev_id;
  } const cases[] = {
      {"0\n", 0},
      {"12abc", 12},
      {"\t\n 3", 3},
      {"007\n", 7},
      {"0x10", 0},
      {"5-1", 5},
      {"18446744073709551615\n", 18446744073709551615u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    write_file(inv() + "/lastiid", c.content);
    // 99 is the result of no row, so a match proves that init stored the value.
    invoice::prev_id = 99;
    CaptureStderr();
    EXPECT_TRUE(invoice::init(home()));
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(invoice::prev_id, c.prev_id);

    invoice::prev_id = 99;
    std::string diagnostics = "kept\n";
    EXPECT_TRUE(invoice::init(home(), diagnostics));
    EXPECT_EQ(diagnostics, "kept\n");
    EXPECT_EQ(invoice::prev_id, c.prev_id);
  }
}

// White space before the digits is skipped and the text after them does not make init fail.
TEST_F(Counter, InitIgnoresWhatFollowsTheDigits) {
  write_file(inv() + "/lastiid", "  7 and more\n");
  EXPECT_TRUE(invoice::init(home()));
  EXPECT_EQ(invoice::prev_id, 7u);
}

// The path is plain concatenation, so a trailing slash gives a double one. The file is still
// found, since the system reads repeated slashes as one.
TEST_F(Counter, HomeIsJoinedWithoutNormalising) {
  write_file(inv() + "/lastiid", "3");
  EXPECT_TRUE(invoice::init(home() + "/"));
  EXPECT_EQ(invoice::homedir, home() + "//invoice");
  EXPECT_EQ(invoice::prev_id, 3u);
}

// The failed init leaves prev_id at 0 but sets homedir, so close can number from 16671 and create
// the missing file.
TEST_F(Counter, CloseAfterAFailedInitCreatesTheCounterFile) {
  CaptureStderr();
  EXPECT_FALSE(invoice::init(home()));
  GetCapturedStderr();
  invoice r = complete_record();
  ASSERT_EQ(r.close(), "");
  EXPECT_EQ(r.id, 16671u);
  EXPECT_EQ(read_file(inv() + "/lastiid"), "1");
}

// The counter is replaced by renaming a new file onto it, so the old file's mode has to be carried
// over. 0640 differs from the 0644 of a new counter, so a lost mode would show.
TEST_F(Counter, RewritingKeepsTheCountersPermissions) {
  init_home("9");
  ASSERT_EQ(::chmod((inv() + "/lastiid").c_str(), 0640), 0);
  invoice r = complete_record();
  ASSERT_EQ(r.close(), "");
  struct stat st {};
  ASSERT_EQ(::stat((inv() + "/lastiid").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Counter, ANewCounterIsReadableByAllWhateverTheUmask) {
  CaptureStderr();
  EXPECT_FALSE(invoice::init(home()));
  GetCapturedStderr();
  invoice r = complete_record();
  // Under this umask a file created with 0644 would end up as 0600, so the mode must be set
  // explicitly. The umask belongs to the whole process and is restored right after the call.
  const mode_t saved = ::umask(077);
  const std::string outcome = r.close();
  ::umask(saved);
  // Checked only after the umask is restored, because a failing ASSERT returns from the test at
  // once.
  ASSERT_EQ(outcome, "");
  struct stat st {};
  ASSERT_EQ(::stat((inv() + "/lastiid").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(entries(inv()), std::vector<std::string>{"lastiid"});
}

// Starts each test from a stored counter of 0, so the first number given out is 16671.
class Closing : public testing::invoice_home {
 protected:
  void SetUp() override {
    invoice_home::SetUp();
    init_home("0");
  }
};

// A default record fails all six checks. close reports them together, one line each in a fixed
// order, and does not stop at the first.
TEST_F(Closing, ReportsEveryFaultInOrder) {
  invoice r;
  const std::string before = read_file(inv() + "/lastiid");
  EXPECT_EQ(r.close(),
            "invalid issue_date\n"
            "invalid due_date\n"
            "invalid client_ref\n"
            "invalid concept\n"
            "invalid subtotal\n"
            "invalid total_vat\n");
  EXPECT_FALSE(r.closed);
  EXPECT_EQ(r.id, 0u);
  EXPECT_EQ(invoice::prev_id, 0u);
  EXPECT_EQ(read_file(inv() + "/lastiid"), before);
}

// Spoils one field of a valid record per row. Empty strings, zero of either sign, NaN and
// infinities are refused; a negative subtotal, the largest double and the smallest denormal pass.
// The last row shows that the first address line and file_tag may be empty and that a date need
// only be non-empty.
TEST_F(Closing, EachCheckOnItsOwn) {
  struct {
    void (*spoil)(invoice&);
    const char* result;
  } const cases[] = {
      {[](invoice& r) { r.issue_date.clear(); }, "invalid issue_date\n"},
      {[](invoice& r) { r.due_date.clear(); }, "invalid due_date\n"},
      {[](invoice& r) { r.client_ref.clear(); }, "invalid client_ref\n"},
      {[](invoice& r) { r.concept.clear(); }, "invalid concept\n"},
      {[](invoice& r) { r.subtotal = 0; }, "invalid subtotal\n"},
      {[](invoice& r) { r.subtotal = -0.0; }, "invalid subtotal\n"},
      {[](invoice& r) { r.total_vat = 0; }, "invalid total_vat\n"},
      {[](invoice& r) { r.subtotal = -5.25; }, ""},
      {[](invoice& r) { r.subtotal = std::numeric_limits<double>::quiet_NaN(); }, "invalid subtotal\n"},
      {[](invoice& r) { r.subtotal = -std::numeric_limits<double>::infinity(); }, "invalid subtotal\n"},
      {[](invoice& r) { r.total_vat = std::numeric_limits<double>::quiet_NaN(); }, "invalid total_vat\n"},
      {[](invoice& r) { r.total_vat = std::numeric_limits<double>::infinity(); }, "invalid total_vat\n"},
      {[](invoice& r) { r.subtotal = std::numeric_limits<double>::max(); }, ""},
      {[](invoice& r) { r.total_vat = std::numeric_limits<double>::denorm_min(); }, ""},
      {[](invoice& r) { r.cli_addr1.clear(); r.file_tag.clear(); r.issue_date = "whenever"; }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    invoice r = complete_record();
    c.spoil(r);
    EXPECT_EQ(r.close(), c.result);
    // An empty expected text means success, so closed must be set exactly in those rows.
    EXPECT_EQ(r.closed, *c.result == '\0');
  }
}

// Numbers must have no gaps: the refused record uses none up, and the next one still gets 16671.
TEST_F(Closing, AFailedCloseGivesOutNoNumber) {
  invoice incomplete = complete_record();
  incomplete.concept.clear();
  ASSERT_NE(incomplete.close(), "");
  invoice r = complete_record();
  ASSERT_EQ(r.close(), "");
  EXPECT_EQ(r.id, 16671u);
}

TEST_F(Closing, ASecondCloseIsRefused) {
  invoice r = complete_record();
  ASSERT_EQ(r.close(), "");
  r.subtotal = 1;  // would change the total if it were recomputed
  // This message has no newline, unlike the fault lines; close_all reports the same case with a
  // record prefix and a newline.
  EXPECT_EQ(r.close(), "already closed");
  EXPECT_EQ(r.id, 16671u);
  EXPECT_EQ(r.total, 121);
  EXPECT_EQ(invoice::prev_id, 1u);
  EXPECT_EQ(read_file(inv() + "/lastiid"), "1");
}

// Each row makes the counter file unwritable in another way. The record, prev_id and the directory
// listing must then be as before, which also rules out a leftover temporary file.
TEST_F(Closing, ACounterThatCannotBeWrittenChangesNothing) {
  struct {
    const char* what;
    void (*prepare)(const std::string& home);
    const char* home_below;  // passed to init below the test's home
    const char* cause;
  } const cases[] = {
      {"invoice home missing", [](const std::string&) {}, "/nowhere", "No such file or directory"},
      {"lastiid is a directory",
       [](const std::string& home) { std::filesystem::create_directories(home + "/dir/invoice/lastiid/x"); },
       "/dir", "Is a directory"},
      {"home is a file", [](const std::string& home) { write_file(home + "/file", "x"); }, "/file",
       "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare(home());
    const std::string inv_home = home() + c.home_below + "/invoice";
    CaptureStderr();
    // Called for the homedir it sets even when it fails; its stderr output is captured and
    // dropped.
    invoice::init(home() + c.home_below);
    GetCapturedStderr();
    invoice::prev_id = 7;
    const auto before = entries(inv_home);

    invoice r = complete_record();
    // A value that no sum of this record gives, so a total computed before the failed write would
    // be noticed.
    r.total = -1;
    EXPECT_EQ(r.close(), inv_home + "/lastiid cannot be written: " + c.cause + "\n");
    EXPECT_FALSE(r.closed);
    EXPECT_EQ(r.id, 0u);
    EXPECT_EQ(r.total, -1);
    EXPECT_EQ(invoice::prev_id, 7u);
    EXPECT_EQ(entries(inv_home), before);
  }
  // The directory in the counter's place must not have been removed or replaced.
  EXPECT_TRUE(std::filesystem::is_directory(home() + "/dir/invoice/lastiid"));
}

// Counter c gives the number c + 1 + base_id, so max - base_id - 1 is the last usable counter and
// gives exactly max. From max - base_id on the sum would wrap: a counter of max would give 16670
// again. close must refuse there and leave file and prev_id alone.
TEST_F(Closing, RefusedWhenTheNextNumberWouldOverflow) {
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  struct {
    std::uint64_t counter;
    const char* result;
  } const cases[] = {
      {max - invoice::base_id - 2, ""},
      {max - invoice::base_id - 1, ""},  // gives the largest number
      {max - invoice::base_id, "no invoice number left: the counter is at its maximum\n"},
      {max - 1, "no invoice number left: the counter is at its maximum\n"},
      {max, "no invoice number left: the counter is at its maximum\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    write_file(inv() + "/lastiid", std::to_string(c.counter));
    ASSERT_TRUE(invoice::init(home()));
    invoice r = complete_record();
    EXPECT_EQ(r.close(), c.result);
    const bool closed = *c.result == '\0';
    EXPECT_EQ(r.closed, closed);
    // The sum is evaluated only for rows that succeed, where it cannot wrap.
    EXPECT_EQ(r.id, closed ? c.counter + 1 + invoice::base_id : 0u);
    EXPECT_EQ(invoice::prev_id, closed ? c.counter + 1 : c.counter);
    EXPECT_EQ(read_file(inv() + "/lastiid"), std::to_string(closed ? c.counter + 1 : c.counter));
  }
}

TEST_F(Closing, RefusedWhileTheInvoiceHomeIsNotSet) {
  invoice::homedir.clear();
  // With an empty homedir the counter path would be /lastiid in the root directory. Its presence
  // is compared before and after, since the machine may already have such a file.
  const bool root_counter = exists("/lastiid");
  invoice r = complete_record();
  EXPECT_EQ(r.close(), "invoice home is not set; call init first\n");
  EXPECT_FALSE(r.closed);
  EXPECT_EQ(r.id, 0u);
  EXPECT_EQ(invoice::prev_id, 0u);
  EXPECT_EQ(exists("/lastiid"), root_counter);
}

// close_all(): the same checks, one counter write for all of them.
class ClosingAll : public Closing {
 protected:
  // The names renamed into the invoice home while `work` runs: each counter
  // write is one rename of its temporary onto lastiid.
  template <typename Work>
  std::vector<std::string> renamed_into_home(Work work) {
    // Non-blocking, so that the read loop below ends with an error once the queue is empty and
    // does not wait for further events.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(fd, 0);
    // IN_MOVED_TO reports names that arrive by rename, so creating and writing the temporary file
    // adds nothing to the list. The watch must be in place before work() runs.
    EXPECT_GE(::inotify_add_watch(fd, inv().c_str(), IN_MOVED_TO), 0);
    work();
    std::vector<std::string> names;
    // Aligned because the bytes are read in place as inotify_event structures. One read can return
    // several events.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        // len counts the name with its NUL padding, and is 0 when the event carries no name.
        names.emplace_back(event->len > 0 ? event->name : "");
        // Events vary in size: the next one starts after the fixed header and the padded name.
        at += sizeof(inotify_event) + event->len;
      }
    }
    ::close(fd);
    return names;
  }
};

// A stored 41 and three records give 42, 43 and 44 plus 16670, in the order of the pointers, and
// the file goes straight to 44.
TEST_F(ClosingAll, NumbersThemInOrderWithOneCounterWrite) {
  init_home("41");
  std::vector<invoice> records(3, complete_record());
  // A different subtotal in the middle shows that each total comes from its own record: 200 + 21 =
  // 221.
  records[1].subtotal = 200;
  std::vector<std::string> renamed = renamed_into_home([&] {
    EXPECT_EQ(invoice::close_all({&records[0], &records[1], &records[2]}), "");
  });
  // One rename for three records: the counter is written once for the batch.
  EXPECT_EQ(renamed, std::vector<std::string>{"lastiid"});
  EXPECT_EQ(read_file(inv() + "/lastiid"), "44");
  EXPECT_EQ(invoice::prev_id, 44u);
  const std::uint64_t ids[] = {16712, 16713, 16714};
  const double totals[] = {121, 221, 121};
  for (std::size_t k = 0; k < records.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(records[k].id, ids[k]);
    EXPECT_EQ(records[k].total, totals[k]);
    EXPECT_TRUE(records[k].closed);
  }
  // What close() gives next follows on.
  invoice next = complete_record();
  ASSERT_EQ(next.close(), "");
  EXPECT_EQ(next.id, 16715u);
}

// An empty list succeeds without even rewriting the counter with its old value.
TEST_F(ClosingAll, NoRecordsWriteNothing) {
  init_home("7");
  std::vector<std::string> renamed = renamed_into_home([] { EXPECT_EQ(invoice::close_all({}), ""); });
  EXPECT_EQ(renamed, std::vector<std::string>{});
  EXPECT_EQ(invoice::prev_id, 7u);
}

// close_all takes all records or none. It looks for closed records first, then reports the faults
// of every record, each line with the record's position counted from 1. Rows with an empty result
// are the successful counterpart.
TEST_F(ClosingAll, ARefusalOfAnyRecordChangesNothing) {
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t last_counter = max - invoice::base_id;  // the counter of the largest number
  invoice closed_one = complete_record();
  // Closed by hand, without close(), so the counter is not involved; the id 16680 must survive the
  // refusal.
  closed_one.closed = true;
  closed_one.id = 16680;
  // Only the concept is filled in, so this record has the other five faults.
  invoice incomplete;
  incomplete.concept = "x";
  invoice no_vat = complete_record();
  no_vat.total_vat = std::numeric_limits<double>::quiet_NaN();
  struct {
    const char* what;
    std::uint64_t counter;
    std::vector<const invoice*> given;  // copies are closed, by position; nullptr: the previous one again
    std::string result;
  } const cases[] = {
      {"the second's values", 0, {nullptr, &no_vat, nullptr}, "record 2: invalid total_vat\n"},
      {"every fault of every record, in order", 0, {&incomplete, &no_vat},
       "record 1: invalid issue_date\nrecord 1: invalid due_date\nrecord 1: invalid client_ref\n"
       "record 1: invalid subtotal\nrecord 1: invalid total_vat\nrecord 2: invalid total_vat\n"},
      {"one closed already, before any value", 0, {&incomplete, &closed_one}, "record 2: already closed\n"},
      {"the last would pass the largest number", last_counter - 2, {nullptr, nullptr, nullptr},
       "no invoice number left: the counter is at its maximum\n"},
      {"the counter at its maximum", last_counter, {nullptr},
       "no invoice number left: the counter is at its maximum\n"},
      {"the counter past it", max, {nullptr}, "no invoice number left: the counter is at its maximum\n"},
      {"the last gets the largest number", last_counter - 3, {nullptr, nullptr, nullptr}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(inv() + "/lastiid", std::to_string(c.counter));
    ASSERT_TRUE(invoice::init(home()));
    std::vector<invoice> records;
    // A nullptr in the table stands for a fresh complete record.
    for (const invoice* given : c.given) records.push_back(given != nullptr ? *given : complete_record());
    // The pointers are taken only once the vector is full, because push_back may move the records
    // and leave earlier addresses dangling.
    std::vector<invoice*> pointers;
    for (invoice& r : records) pointers.push_back(&r);
    const bool numbered = c.result.empty();
    EXPECT_EQ(invoice::close_all(pointers), c.result);
    // A batch moves the counter by its size. From last_counter - 3, three records end exactly on
    // last_counter; from last_counter - 2 they would pass it by one, so none is numbered.
    const std::uint64_t counter = numbered ? c.counter + records.size() : c.counter;
    EXPECT_EQ(invoice::prev_id, counter);
    EXPECT_EQ(read_file(inv() + "/lastiid"), std::to_string(counter));
    for (std::size_t k = 0; k < records.size(); ++k) {
      const invoice* given = c.given[k];
      EXPECT_EQ(records[k].closed, numbered || (given != nullptr && given->closed));
      // Record k gets the counter plus k + 1 plus base_id; after a refusal it keeps the id it came
      // with, 0 for a fresh record.
      const std::uint64_t id = numbered ? c.counter + k + 1 + invoice::base_id : given != nullptr ? given->id : 0u;
      EXPECT_EQ(records[k].id, id);
    }
  }
}

// The second mention counts as already closed although r.closed is still false; otherwise one
// record would take two numbers. The first mention is not closed either.
TEST_F(ClosingAll, TheSameRecordTwiceIsRefused) {
  invoice r = complete_record();
  EXPECT_EQ(invoice::close_all({&r, &r}), "record 2: already closed\n");
  EXPECT_FALSE(r.closed);
  EXPECT_EQ(invoice::prev_id, 0u);
}

// homedir is still set from SetUp, so the batch passes its checks and fails on the directory in
// the counter's place. No record may then be closed or numbered, and no temporary file may stay
// behind.
TEST_F(ClosingAll, ACounterThatCannotBeWrittenChangesNothing) {
  std::filesystem::remove(inv() + "/lastiid");
  std::filesystem::create_directories(inv() + "/lastiid/x");
  invoice::prev_id = 7;
  std::vector<invoice> records(2, complete_record());
  EXPECT_EQ(invoice::close_all({&records[0], &records[1]}), inv() + "/lastiid cannot be written: Is a directory\n");
  EXPECT_EQ(invoice::prev_id, 7u);
  for (const invoice& r : records) {
    EXPECT_FALSE(r.closed);
    EXPECT_EQ(r.id, 0u);
  }
  EXPECT_EQ(entries(inv()), std::vector<std::string>{"lastiid"});
}

// The missing home is a fault of the whole call, so the message stands once and without a record
// prefix.
TEST_F(ClosingAll, RefusedWhileTheInvoiceHomeIsNotSet) {
  invoice::homedir.clear();
  std::vector<invoice> records(2, complete_record());
  EXPECT_EQ(invoice::close_all({&records[0], &records[1]}), "invoice home is not set; call init first\n");
  EXPECT_FALSE(records[0].closed);
  EXPECT_EQ(invoice::prev_id, 0u);
}

}  // namespace
}  // namespace qalo::bz
