/*
 * Damages an invoice home in one way at a time, runs check on it plain and with --repair, and
 * compares exit status and printed text with what is expected. Many tests loop over a table: the
 * invoice directory is removed, SetUp() issues its invoices again, and the case overwrites the
 * counter (lastiid), the ledger or the outbox. A plain check must then change nothing, while
 * --repair prints what it did and then the state it left. Numbers are 16670 plus the counter, so
 * counter 2 stands for 16672. Several tests issue once more at the end to show that no number is
 * given out twice.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// A home with two invoices issued as SVGs.
class Check : public invoice_home {
 protected:
  // Tests call this again after removing the invoice directory, so it has to build the home anew
  // each time. Smith gets 16671 and Jones 16672, which leaves the counter at 2.
  void SetUp() override {
    invoice_home::SetUp();
    for (const char* client : {"Smith", "Jones"}) {
      std::vector<std::string> args = with_value(sample_issue(), "--client-ref", client);
      args.push_back("--svg-only");
      ASSERT_EQ(run_tool(args).status, 0);
    }
  }
  // A file name is built of tag, number and due date. The tag is empty here, hence the two
  // underscores in a row; the date has to be the one sample_issue() gives.
  std::string svg(int number) const { return outbox("invoice__" + std::to_string(number) + "_2027-01-17.svg"); }
  std::string ledger_file() const { return invoice_dir() + "/ledger"; }
};

TEST_F(Check, AConsistentHomeSaysSo) {
  run_result r = run_tool({"check", "--home", home()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "counter 2, ledger 2 invoices, 0 void\nconsistent\n");
  EXPECT_EQ(r.err, "");
}

// One way to spoil the home and the text expected at each step. An empty `after` means that
// --repair leaves a problem behind and exits with 1.
struct damage_case {
  const char* what;
  std::function<void()> damage;
  std::string found;     // the fault lines check prints, given the home
  std::string repaired;  // what --repair prints before its verdict
  std::string after;     // the verdict after --repair when it mends all, else ""
};

// A file that cannot be read gives "", the same as an empty one, so a caller that compares
// contents later should first make sure that it got some.
std::string read_or_empty(const std::string& path) { return read_file(path).value_or(""); }

TEST_F(Check, FindsEachFaultAndRepairsWhatItMay) {
  const std::string inv = invoice_dir();
  const std::string ledger_name = inv + "/ledger";
  const std::string ok = "counter 2, ledger 2 invoices, 0 void\nconsistent\n";
  const std::string advice = "'qalo-invoice check --repair' mends 1 of them\n";
  // The numbers in the texts follow from the counter: 0 is behind because 16672 needs 2, and 4
  // counts 16673 and 16674, which no line holds. Counter 5000 reaches 21670, so 4998 numbers lack
  // a line, which is over the 1000 that --repair will void at once.
  const damage_case cases[] = {
      {"counter behind", [this]() { write_file(invoice_dir() + "/lastiid", "0"); },
       "counter 0, ledger 2 invoices, 0 void\ncounter: 0 is behind the ledger, whose number 16672 needs 2\n1 problem; " +
           advice,
       "repaired: counter set to 2 from the ledger\n", ok},
      {"counter unreadable", [this]() { write_file(invoice_dir() + "/lastiid", "-1"); },
       "counter unreadable, ledger 2 invoices, 0 void\ncounter: " + inv + "/lastiid cannot be read\n1 problem; " + advice,
       "repaired: counter set to 2 from the ledger\n", ok},
      {"counted without a record", [this]() { write_file(invoice_dir() + "/lastiid", "4"); },
       "counter 4, ledger 2 invoices, 0 void\nnumbers 16673 to 16674 are counted but in no ledger line\n1 problem; " +
           advice,
       "repaired: numbers 16673 to 16674 entered as void\n",
       "counter 4, ledger 2 invoices, 2 void\nconsistent\n"},
      {"counted, and its files in the outbox",
       [this]() {
         // A tag that holds a number: the file is 16672's, but may be 16673's.
         write_file(outbox("invoice_16673_16672_2027-01-17.svg"), "<svg/>");
         // Counter 3 covers 16673, which no line holds. --repair would enter it as void, did the
         // file name above not leave open that 16673 was issued.
         write_file(invoice_dir() + "/lastiid", "3");
       },
       "counter 3, ledger 2 invoices, 0 void\nnumber 16673 is counted but in no ledger line, and its files are in the "
       "outbox\n1 problem\n",
       "not repaired: number 16673 entered as void: its files are in the outbox, so it was issued: restore the ledger "
       "from a backup\n",
       ""},
      {"counter far ahead", [this]() { write_file(invoice_dir() + "/lastiid", "5000"); },
       "counter 5000, ledger 2 invoices, 0 void\nnumbers 16673 to 21670 are counted but in no ledger line\n1 problem\n",
       "not repaired: numbers 16673 to 21670 entered as void: more than 1000 numbers\n", ""},
      {"duplicate number",
       [this]() { write_file(ledger_file(), ledger() + lines_of(ledger())[0] + "\n"); },
       "counter 2, ledger 3 invoices, 0 void\nnumber 16671 is on ledger lines 1, 3\n1 problem\n", "", ""},
      {"damaged line", [this]() { write_file(ledger_file(), ledger() + "garbage\n"); },
       "counter 2, ledger 2 invoices, 0 void\n" + ledger_name + ":3: unable to parse\n1 problem\n", "", ""},
      {"damaged copy of a line",
       [this]() { write_file(ledger_file(), ledger() + lines_of(ledger())[0].substr(0, 6) + "garbage\n"); },
       "counter 2, ledger 2 invoices, 0 void\n" + ledger_name + ":3: unable to parse (number 16671)\n" +
           "number 16671 is on ledger lines 1, 3\n2 problems\n",
       "", ""},
      {"last line end missing",
       [this]() {
         // Only the final line end goes. The counter already covers 16672, so --repair completes
         // the line; past the counter it would remove it as cut off.
         std::string text = ledger();
         text.pop_back();
         write_file(ledger_file(), text);
       },
       "counter 2, ledger 2 invoices, 0 void\n" + ledger_name + ": the last line has no line end\n1 problem; " + advice,
       "repaired: line end added to the ledger's last line\n", ok},
      {"SVG missing", [this]() { std::remove(svg(16671).c_str()); },
       "counter 2, ledger 2 invoices, 0 void\ninvoice 16671: " + svg(16671) + " is missing\n1 problem; " + advice,
       "repaired: invoice 16671 rendered again\n", ok},
      {"SVG cut short", [this]() {
         // Half an SVG lacks its end, which is how the damage shows although the file is there and
         // not empty. The other invoice's file is whole and must not be named.
         std::string whole = read_or_empty(svg(16672));
         write_file(svg(16672), whole.substr(0, whole.size() / 2));
       },
       "counter 2, ledger 2 invoices, 0 void\ninvoice 16672: " + svg(16672) + " is cut short\n1 problem; " + advice,
       "repaired: invoice 16672 rendered again\n", ok},
      {"stray temporaries",
       [this]() {
         // One stray is put in each place that check looks at: the invoice directory, its outbox
         // and its issued directory.
         write_file(invoice_dir() + "/.qalo-tmp-lastiid.Ab12Cd", "3");
         write_file(outbox(".qalo-tmp-invoice__16671_2027-01-17.xml.xY9z0Q"), "<Inv");
         // A directory with another one inside: it must be told once, by its own name, and be
         // removed with all it holds. The SVG of 16673 inside it must not count as an invoice in
         // the outbox.
         ASSERT_EQ(run_program({"mkdir", "-p", outbox(".qalo-tmp-render-q1W2e3/deeper")}).status, 0);
         write_file(outbox(".qalo-tmp-render-q1W2e3/deeper/invoice__16673_2027-01-17.svg"), "<svg/>");
         write_file(invoice_dir() + "/issued/.qalo-tmp-profile-0123456789abcdef.Zz9Yy8", "trading");
       },
       "counter 2, ledger 2 invoices, 0 void\nstray temporary file " + inv + "/.qalo-tmp-lastiid.Ab12Cd\n" +
           "stray temporary file " + inv + "/outbox/.qalo-tmp-invoice__16671_2027-01-17.xml.xY9z0Q\n" +
           "stray temporary directory " + inv + "/outbox/.qalo-tmp-render-q1W2e3\n" +
           "stray temporary file " + inv + "/issued/.qalo-tmp-profile-0123456789abcdef.Zz9Yy8\n" +
           "4 problems; 'qalo-invoice check --repair' mends 4 of them\n",
       "repaired: removed " + inv + "/.qalo-tmp-lastiid.Ab12Cd\nrepaired: removed " + inv +
           "/outbox/.qalo-tmp-invoice__16671_2027-01-17.xml.xY9z0Q\nrepaired: removed " + inv +
           "/outbox/.qalo-tmp-render-q1W2e3\nrepaired: removed " + inv +
           "/issued/.qalo-tmp-profile-0123456789abcdef.Zz9Yy8\n",
       ok},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same two invoices in a fresh invoice home.
    ASSERT_EQ(run_program({"rm", "-rf", invoice_dir()}).status, 0);
    // SetUp() is called by hand because the test framework runs it once per test, not once per
    // case.
    SetUp();
    c.damage();
    // Read after the damage, so the comparisons below show that a plain check leaves even a
    // damaged home as it found it.
    const std::string counter_before = counter();
    const std::string ledger_before = ledger();
    run_result found = run_tool({"check", "--home", home()});
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.out, c.found);
    EXPECT_EQ(counter(), counter_before) << "a plain check changes nothing";
    EXPECT_EQ(ledger(), ledger_before);

    run_result repair = run_tool({"check", "--home", home(), "--repair"});
    // If the output were shorter than the expected start, the substr() that cuts the verdict off
    // below would throw; this ends the test with a message instead.
    ASSERT_GE(repair.out.size(), c.repaired.size());
    EXPECT_EQ(repair.out.substr(0, c.repaired.size()), c.repaired);
    EXPECT_EQ(repair.status, c.after.empty() ? 1 : 0) << repair.out;
    // --repair may add to the ledger, such as void lines or the missing line end, but the bytes
    // that were there must remain its beginning.
    EXPECT_EQ(ledger().substr(0, ledger_before.size()), ledger_before) << "no ledger line is rewritten";
    // Where something is left to a person, only the "not repaired" text and the exit status are
    // compared, not the state printed after them.
    if (!c.after.empty()) {
      EXPECT_EQ(repair.out.substr(c.repaired.size()), c.after);
    }
  }
}

// A last line a stopped run cut off (no line end, its number past the
// counter, or no number to read) is no trace of an invoice: check reports
// it, --repair and the next issuer remove it, and nothing else is touched.
TEST_F(Check, ALineAStoppedRunCutOffIsRemoved) {
  // A believable next line: the second invoice's line with its number exchanged for 16673, the one
  // that counter 2 would give out next. Everything from the first blank on is kept.
  const std::string whole_line = [this] {
    std::string line = lines_of(ledger()).at(1);
    return "16673" + line.substr(line.find(' '));
  }();
  struct cut_case {
    const char* what;
    std::string tail;
  };
  // The last case shows that being cut off does not depend on how much is missing: a line that
  // lacks nothing but its line end still goes, because counter 2 does not cover 16673. "1667" has
  // lost a digit and has no blank after it.
  const cut_case cases[] = {
      {"cut within the record", whole_line.substr(0, whole_line.size() / 3)},
      {"cut within the tags", whole_line.substr(0, whole_line.size() - 7)},
      {"cut within the number", "1667"},
      {"all but its line end", whole_line},
  };
  const std::string ledger_name = invoice_dir() + "/ledger";
  const std::string cut_off =
      ledger_name + ":3: its last line was cut off by a run stopped while writing it, before its number was given out";
  for (const cut_case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run_program({"rm", "-rf", invoice_dir()}).status, 0);
    SetUp();
    const std::string before = ledger();
    // The counter stays at 2, which is the state a run leaves when it stops after it began the
    // line and before it counted the number.
    write_file(ledger_file(), before + c.tail);

    run_result found = run_tool({"check", "--home", home()});
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.out, "counter 2, ledger 2 invoices, 0 void\n" + cut_off +
                             "\n1 problem; 'qalo-invoice check --repair' mends 1 of them\n");
    EXPECT_EQ(ledger(), before + c.tail) << "a plain check changes nothing";
    run_result repair = run_tool({"check", "--home", home(), "--repair"});
    EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
    EXPECT_EQ(repair.out, "repaired: the ledger's cut-off last line removed\ncounter 2, ledger 2 invoices, 0 void\n"
                          "consistent\n");
    // The ledger is back to its bytes before the cut. No void line is entered for 16673, since the
    // number was never counted.
    EXPECT_EQ(ledger(), before);

    // The next issuer removes it itself, before it numbers.
    write_file(ledger_file(), before + c.tail);
    // The tail is put back because --repair has just removed it; this time issue has to deal with
    // it.
    std::vector<std::string> args = with_value(sample_issue(), "--client-ref", "Brown");
    args.push_back("--svg-only");
    run_result issued = run_tool(args);
    ASSERT_EQ(issued.status, 0) << issued.err;
    // The removal is told on stderr, so stdout keeps to the issued number and its path.
    EXPECT_EQ(issued.err, "qalo-invoice: " + ledger_name +
                              ": its last line was cut off by a run stopped while writing it, before its number was "
                              "given out; removed\n");
    // 16673 was on the cut line but was never given out, so the new invoice takes it and no gap is
    // left.
    EXPECT_EQ(issued.out.substr(0, 6), "16673\t");
    EXPECT_EQ(ledger().substr(0, before.size()), before);
    // Two whole lines and the new one. Had the tail stayed, the new line would have been written
    // on behind it and spoiled both.
    EXPECT_EQ(lines_of(ledger()).size(), 3u);
    EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0);
  }
  // A last line the counter covers lost only its line end: it is kept.
  ASSERT_EQ(run_program({"rm", "-rf", invoice_dir()}).status, 0);
  SetUp();
  // This line's number is 16672, which counter 2 covers, so it belongs to an issued invoice and
  // must not be taken for a cut-off one.
  std::string unended = ledger();
  unended.pop_back();
  write_file(ledger_file(), unended);
  EXPECT_EQ(run_tool({"check", "--home", home()}).out,
            "counter 2, ledger 2 invoices, 0 void\n" + ledger_name + ": the last line has no line end\n1 problem; "
            "'qalo-invoice check --repair' mends 1 of them\n");
}

// A last line cut off while a program on the invoice library alone wrote
// it, after close() had counted its number: no file was rendered of it, so
// it is cut off as a stopped run's line is, and its number, counted, is
// entered as void. A counted line whose files are in the outbox was issued:
// damaged since, it is left to a person.
TEST_F(Check, ACountedLineCutOffBeforeItWasRenderedIsRemoved) {
  // The same made-up line for 16673 as in the test above; here the counter will cover its number.
  const std::string whole_line = [this] {
    std::string line = lines_of(ledger()).at(1);
    return "16673" + line.substr(line.find(' '));
  }();
  const std::string ledger_name = invoice_dir() + "/ledger";
  const std::size_t profile = whole_line.find(" profile=");
  ASSERT_NE(profile, std::string::npos);
  // " profile=" is 9 characters long, so + 9 cuts just behind the '=' and leaves the value empty,
  // while + 13 leaves the first 4 characters of it. The third cut ends long before any key.
  const std::pair<const char*, std::string> cuts[] = {
      {"within its profile= word", whole_line.substr(0, profile + 13)},
      {"just after profile=", whole_line.substr(0, profile + 9)},
      {"within the record", whole_line.substr(0, whole_line.size() / 3)},
  };
  for (const auto& [what, tail] : cuts) {
    SCOPED_TRACE(what);
    ASSERT_EQ(run_program({"rm", "-rf", invoice_dir()}).status, 0);
    SetUp();
    const std::string before = ledger();
    write_file(ledger_file(), before + tail);
    // Counter 3 counts 16673, and no file of it is in the outbox. Both together are what let the
    // line be removed.
    write_file(invoice_dir() + "/lastiid", "3");

    run_result found = run_tool({"check", "--home", home()});
    EXPECT_EQ(found.status, 1);
    // One cut gives two faults: the tail itself, and the number that has no whole line once the
    // tail is left out of account.
    EXPECT_EQ(found.out, "counter 3, ledger 2 invoices, 0 void\n" + ledger_name +
                             ":3: its last line was cut off by a run stopped while writing it, before its number was "
                             "given out\nnumber 16673 is counted but in no ledger line\n"
                             "2 problems; 'qalo-invoice check --repair' mends 2 of them\n");
    run_result repair = run_tool({"check", "--home", home(), "--repair"});
    EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
    // The order matters: the tail has to go before the void line is added, or that line would be
    // joined to the cut one.
    EXPECT_EQ(repair.out, "repaired: the ledger's cut-off last line removed\nrepaired: number 16673 entered as void\n"
                          "counter 3, ledger 2 invoices, 1 void\nconsistent\n");
    const std::string after = ledger();
    EXPECT_EQ(after.substr(0, before.size()), before);
    // min() keeps substr() from throwing if the ledger came out shorter than it was; `added` is
    // then empty and the checks below fail with a message.
    const std::string added = without_check_words(after.substr(std::min(before.size(), after.size())));
    EXPECT_EQ(added.substr(0, 6), "16673 ");
    const std::string reason = " void=counted%20without%20a%20record\n";
    // The size is compared first because the subtraction after it is unsigned and would wrap round
    // for a text shorter than the reason. The reason ends the line, its blanks written as %20.
    EXPECT_TRUE(added.size() > reason.size() && added.compare(added.size() - reason.size(), reason.size(), reason) == 0)
        << added;
  }

  // Issued and rendered, then cut: kept, as the damaged line it is.
  ASSERT_EQ(run_program({"rm", "-rf", invoice_dir()}).status, 0);
  SetUp();
  const std::string before = ledger();
  // rfind() finds the last line's profile= word, so 16672 loses its line end and all but 4
  // characters of that value. Its SVG is still in the outbox and counter 2 covers it.
  const std::string cut = before.substr(0, before.rfind(" profile=") + 13);
  write_file(ledger_file(), cut);
  run_result found = run_tool({"check", "--home", home()});
  EXPECT_EQ(found.status, 1);
  EXPECT_EQ(found.out.find("cut off"), std::string::npos) << found.out;
  EXPECT_NE(found.out.find(ledger_name + ": the last line has no line end\n"), std::string::npos) << found.out;
  run_result repair = run_tool({"check", "--home", home(), "--repair"});
  // All that --repair does to the ledger is to end the line. Removing it would lose the record of
  // an invoice whose file exists.
  EXPECT_EQ(ledger(), cut + "\n");

  // Not the number counted last: no half-written line of close()'s, so
  // kept too, whatever the outbox holds.
  for (const auto& [what, tail] : cuts) {
    SCOPED_TRACE(std::string("counted before the last: ") + what);
    ASSERT_EQ(run_program({"rm", "-rf", invoice_dir()}).status, 0);
    SetUp();
    const std::string whole = ledger();
    write_file(ledger_file(), whole + tail);
    // Counter 4 makes 16674 the number counted last. The tail holds 16673, so it is not the line
    // that a stopped run was about to finish.
    write_file(invoice_dir() + "/lastiid", "4");
    run_result told = run_tool({"check", "--home", home()});
    EXPECT_EQ(told.status, 1);
    EXPECT_EQ(told.out.find("cut off"), std::string::npos) << told.out;
    ASSERT_EQ(run_tool({"check", "--home", home(), "--repair"}).status, 1);
    // The whole tail must still stand where it was; whatever --repair adds may only come after it.
    EXPECT_EQ(ledger().substr(0, whole.size() + tail.size()), whole + tail);
  }
}

// The ledger's text with one byte of its second line's client word (Base58)
// replaced by '0', which the alphabet lacks: the line no longer matches its
// check word, but its first word, the number, still reads.
std::string with_second_line_damaged(const std::string& ledger) {
  std::vector<std::string> lines = lines_of(ledger);
  std::size_t word = 0;
  // Each round moves to just past the next blank, so after three rounds `word` is the start of the
  // fourth word, which is the client's.
  for (int blanks = 0; blanks < 3; ++blanks) word = lines.at(1).find(' ', word) + 1;
  lines.at(1)[word] = '0';
  // Only the first two lines are written back, each with its line end, so this is for a ledger of
  // exactly two lines.
  return lines.at(0) + "\n" + lines.at(1) + "\n";
}

// A damaged line is no longer counted as an invoice, hence "ledger 1 invoice", but the number that
// can still be read on it must go on being taken. Otherwise 16672 would be handed out again.
TEST_F(Check, ADamagedLastLineKeepsItsNumber) {
  const std::string inv = invoice_dir();
  const std::string damaged = inv + "/ledger:2: its check word does not match its content (number 16672)\n";
  const std::string mends = "2 problems; 'qalo-invoice check --repair' mends 1 of them\n";
  struct damaged_case {
    const char* what;
    const char* counter;
    bool repair_first;  // else the issue brings the counter up itself
    std::string found;
  };
  // In each case --repair can mend the counter and not the line, hence 1 of 2. The first case goes
  // straight to issue, to show that issuing too takes the damaged line's number into account.
  const damaged_case cases[] = {
      {"counter behind", "1", false,
       "counter 1, ledger 1 invoice, 0 void\ncounter: 1 is behind the ledger, whose number 16672 needs 2\n" + damaged +
           mends},
      {"counter behind, repaired", "0", true,
       "counter 0, ledger 1 invoice, 0 void\ncounter: 0 is behind the ledger, whose number 16672 needs 2\n" + damaged +
           mends},
      {"counter unreadable, repaired", "-1", true,
       "counter unreadable, ledger 1 invoice, 0 void\ncounter: " + inv + "/lastiid cannot be read\n" + damaged + mends},
  };
  for (const damaged_case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run_program({"rm", "-rf", invoice_dir()}).status, 0);
    SetUp();
    const std::string old_svg = read_or_empty(svg(16672));
    // An empty text here would let the comparison after the issue pass even if the file had never
    // existed.
    ASSERT_NE(old_svg, "");
    write_file(ledger_file(), with_second_line_damaged(ledger()));
    write_file(invoice_dir() + "/lastiid", c.counter);
    const std::string damaged_ledger = ledger();

    run_result found = run_tool({"check", "--home", home()});
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.out, c.found);
    if (c.repair_first) {
      run_result repair = run_tool({"check", "--home", home(), "--repair"});
      EXPECT_EQ(repair.status, 1);
      // The counter is set to 2 by the damaged line's number, although only 16671 is left as a
      // readable invoice. The damaged line stays the one problem, so the status is still 1.
      EXPECT_EQ(repair.out, "repaired: counter set to 2 from the ledger\ncounter 2, ledger 1 invoice, 0 void\n" +
                                damaged + "1 problem\n");
      EXPECT_EQ(ledger(), damaged_ledger) << "no void entry for a number a line holds";
      EXPECT_EQ(counter(), "2");
    }
    // The same tag and due date: only a new number keeps the old files.
    std::vector<std::string> args = with_value(sample_issue(), "--client-ref", "Jones");
    args.push_back("--svg-only");
    run_result issued = run_tool(args);
    EXPECT_EQ(issued.status, 0) << issued.err;
    // After a repair the counter already agrees with the ledger and issue has nothing to say; in
    // the first case it corrects 1 to 2 itself before it numbers.
    EXPECT_EQ(issued.err, c.repair_first ? "" : "qalo-invoice: counter brought up from 1 to 2 to match the ledger\n");
    EXPECT_EQ(issued.out, "16673\t" + svg(16673) + "\n");
    EXPECT_EQ(read_or_empty(svg(16672)), old_svg);
    // The counter is 3 but the ledger counts 2 invoices, 16671 and 16673, because the damaged line
    // of 16672 lies between them.
    EXPECT_EQ(run_tool({"check", "--home", home()}).out,
              "counter 3, ledger 2 invoices, 0 void\n" + damaged + "1 problem\n");
  }
}

// A ledger emptied or cut short while the outbox keeps the invoices: the
// repair neither voids nor sets the counter, and says why; no number is
// given again.
TEST_F(Check, RepairRefusesWhenTheLedgerSeemsToHaveLostLines) {
  const std::string inv = invoice_dir();
  const std::string lost_one = inv + "/ledger: seems to have lost lines: no line names number 16672, whose files are "
                                     "in the outbox; restore it from a backup\n";
  const std::string lost_two = inv + "/ledger: seems to have lost lines: no line names numbers 16671 to 16672 (2 "
                                     "numbers), whose files are in the outbox; restore it from a backup\n";
  const std::string why = "the ledger seems to have lost lines (the outbox holds invoices that no line names): "
                          "restore it from a backup first\n";
  const std::string unreadable = "counter: " + inv + "/lastiid cannot be read\n";
  const std::string past = "qalo-invoice: not numbering: the outbox holds files of invoice 16672, which is past the "
                           "counter (1) and in no ledger line; the ledger seems to have lost lines: restore it from a "
                           "backup\n";
  struct lost_case {
    const char* what;
    // Either 0 or 1: the loop writes back nothing or the first line alone.
    std::size_t lines_kept;
    bool outbox_kept;
    const char* counter;
    std::string found;     // check's output
    std::string repaired;  // what --repair says before the same output
    bool issues;           // whether the next issue gives 16673, else it refuses
    std::string issue_err;
  };
  // What tells the loss differs. With the outbox kept, files without a line give it away; with
  // counter 1 and one line, which agree with each other, nothing else would. With the outbox gone
  // too, an empty ledger is the sign. Issue goes on where the counter still reads 2, since 16673
  // is then sure to be new, and refuses where the counter is unreadable or short.
  const lost_case cases[] = {
      {"emptied", 0, true, "2",
       "counter 2, ledger 0 invoices, 0 void\n" + lost_two +
           "numbers 16671 to 16672 are counted but in no ledger line\n2 problems\n",
       "not repaired: numbers 16671 to 16672 entered as void: " + why, true, ""},
      {"emptied, counter unreadable", 0, true, "x",
       "counter unreadable, ledger 0 invoices, 0 void\n" + unreadable + lost_two + "2 problems\n",
       "not repaired: counter set from the ledger: " + why, false, ""},
      {"cut short", 1, true, "2",
       "counter 2, ledger 1 invoice, 0 void\n" + lost_one + "number 16672 is counted but in no ledger line\n2 problems\n",
       "not repaired: number 16672 entered as void: " + why, true, ""},
      {"cut short, counter unreadable", 1, true, "x",
       "counter unreadable, ledger 1 invoice, 0 void\n" + unreadable + lost_one + "2 problems\n",
       "not repaired: counter set from the ledger: " + why, false, ""},
      {"cut short with the counter", 1, true, "1", "counter 1, ledger 1 invoice, 0 void\n" + lost_one + "1 problem\n",
       "", false, past},
      {"emptied with the outbox", 0, false, "2",
       "counter 2, ledger 0 invoices, 0 void\nnumbers 16671 to 16672 are counted but in no ledger line\n1 problem\n",
       "not repaired: numbers 16671 to 16672 entered as void: the ledger is empty, so it seems lost: restore it from a "
       "backup first\n",
       true, ""},
      {"emptied with the outbox, counter unreadable", 0, false, "x",
       "counter unreadable, ledger 0 invoices, 0 void\n" + unreadable + "1 problem\n",
       "not repaired: counter set from the ledger: the ledger is empty, so it cannot tell how many numbers were given "
       "out: restore it from a backup, or, if this home never issued an invoice, write 0 into " + inv + "/lastiid\n",
       false, ""},
  };
  for (const lost_case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run_program({"rm", "-rf", invoice_dir()}).status, 0);
    SetUp();
    std::vector<std::string> lines = lines_of(ledger());
    write_file(ledger_file(), c.lines_kept == 0 ? "" : lines[0] + "\n");
    write_file(invoice_dir() + "/lastiid", c.counter);
    if (!c.outbox_kept) {
      // The shell is there to expand the '*'. The path is not quoted, so the home's path must hold
      // no blanks. Names starting with '.' are not matched.
      ASSERT_EQ(run_program({"sh", "-c", "rm " + outbox("*")}).status, 0);
    }
    const std::string ledger_before = ledger();
    // This is "" where the outbox was cleared; the comparison at the end of the loop then shows
    // that no file of 16672 was made anew.
    const std::string svg_before = read_or_empty(svg(16672));

    run_result found = run_tool({"check", "--home", home()});
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.out, c.found);
    run_result repair = run_tool({"check", "--home", home(), "--repair"});
    EXPECT_EQ(repair.status, 1);
    // --repair prints its refusal and then the very state that the plain check found, because it
    // changed nothing.
    EXPECT_EQ(repair.out, c.repaired + c.found);
    EXPECT_EQ(ledger(), ledger_before);
    EXPECT_EQ(counter(), c.counter);

    // The same client and due date as 16672: if that number were given out again, the new file
    // would take the old one's name and replace it.
    std::vector<std::string> args = with_value(sample_issue(), "--client-ref", "Jones");
    args.push_back("--svg-only");
    run_result issued = run_tool(args);
    if (c.issues) {
      EXPECT_EQ(issued.status, 0) << issued.err;
      EXPECT_EQ(issued.out, "16673\t" + svg(16673) + "\n");
    } else {
      EXPECT_EQ(issued.status, 1);
      EXPECT_EQ(issued.out, "");
      // The cases with an unreadable counter give no text here;
      // AnUnreadableCounterPointsAtTheRepair compares that message in full.
      if (!c.issue_err.empty()) {
        EXPECT_EQ(issued.err, c.issue_err);
      }
      EXPECT_EQ(ledger(), ledger_before);
    }
    EXPECT_EQ(read_or_empty(svg(16672)), svg_before);
  }
}

// Only names that start with the tool's prefix are its temporaries; a
// user's copies and the library's own temporaries are named the way the
// tool's were once, and are reported and kept.
TEST_F(Check, RepairRemovesOnlyTheToolsTemporaries) {
  const std::string inv = invoice_dir();
  // All but notes.txt end in a '.' and six letters or digits, as a temporary does, so check
  // mentions them as left alone. notes.txt has a shorter ending and is not mentioned at all.
  const std::vector<std::string> kept = {
      inv + "/ledger.backup",
      inv + "/lastiid.2026q1",
      inv + "/template.svg.mine01",
      inv + "/notes.txt",
      outbox("invoice_a_16671_2026-02-01.pdf.signed"),
      outbox("invoice_a_16671_2026-02-01.pdf.sent01"),
      outbox("invoice__16672_2027-01-17.svg.Ab12Cd"),
  };
  // Each file holds its own path, so a file that was replaced or mixed up with another would show
  // in the comparison at the end.
  for (const std::string& path : kept) write_file(path, "keep " + path);
  const std::vector<std::string> temporaries = {
      inv + "/.qalo-tmp-ledger.Qw3rTy",
      outbox(".qalo-tmp-probe.x1Y2z3"),
      outbox(".qalo-tmp-render-Ab12Cd"),
  };
  // The contents look like real work in progress, a line begun for 16673 and rendered files of it.
  // They must count for nothing, as the temporaries are known by their names.
  write_file(temporaries[0], "16673 ");
  write_file(temporaries[1], "");
  ASSERT_EQ(run_program({"mkdir", temporaries[2]}).status, 0);
  write_file(temporaries[2] + "/invoice__16673_2027-01-17.svg", "<svg/>");
  write_file(temporaries[2] + "/invoice__16673_2027-01-17.pdf", "%PDF-");

  // The files of the invoice directory come before those of the outbox, each group in byte order
  // of the names: '_' sorts before 'a', so invoice__16672 comes before invoice_a_16671.
  const std::string left_alone = "left alone: " + inv + "/lastiid.2026q1 is named like a temporary but is not the tool's\n"
                                 "left alone: " + inv + "/ledger.backup is named like a temporary but is not the tool's\n"
                                 "left alone: " + inv + "/template.svg.mine01 is named like a temporary but is not the tool's\n"
                                 "left alone: " + outbox("invoice__16672_2027-01-17.svg.Ab12Cd") +
                                 " is named like a temporary but is not the tool's\n"
                                 "left alone: " + outbox("invoice_a_16671_2026-02-01.pdf.sent01") +
                                 " is named like a temporary but is not the tool's\n"
                                 "left alone: " + outbox("invoice_a_16671_2026-02-01.pdf.signed") +
                                 " is named like a temporary but is not the tool's\n";
  run_result found = run_tool({"check", "--home", home()});
  EXPECT_EQ(found.status, 1);
  // The files left alone are listed between the faults and the verdict but are not counted: 3
  // problems, although nine entries are named.
  EXPECT_EQ(found.out, "counter 2, ledger 2 invoices, 0 void\nstray temporary file " + temporaries[0] +
                           "\nstray temporary file " + temporaries[1] + "\nstray temporary directory " +
                           temporaries[2] + "\n" + left_alone +
                           "3 problems; 'qalo-invoice check --repair' mends 3 of them\n");
  run_result repair = run_tool({"check", "--home", home(), "--repair"});
  EXPECT_EQ(repair.status, 0);
  EXPECT_EQ(repair.out, "repaired: removed " + temporaries[0] + "\nrepaired: removed " + temporaries[1] +
                            "\nrepaired: removed " + temporaries[2] + "\ncounter 2, ledger 2 invoices, 0 void\n" +
                            left_alone + "consistent\n");
  for (const std::string& path : kept) EXPECT_EQ(read_file(path), "keep " + path);
  for (const std::string& path : temporaries) EXPECT_FALSE(exists(path)) << path;
  EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0) << "what is left alone is no problem";
}

// Words the tool does not write, on the second line: each reported by list
// (which still lists every invoice) and by check, which never mends them.
TEST_F(Check, LedgerWordsTheToolDoesNotWriteAreReported) {
  const std::string at = invoice_dir() + "/ledger:2: ";
  std::vector<std::string> lines = lines_of(ledger());
  std::string record = lines[1];
  std::size_t end = 0;
  // After eight rounds `end` is just past the eighth blank, so the record keeps its first eight
  // words and the blank behind them. Each case then writes its own words in place of the rest.
  for (int word = 0; word < 8; ++word) end = record.find(' ', end) + 1;
  record = record.substr(0, end);
  // Each case gives the words put on the line and what must be said of them. Two bad values on one
  // line are two problems, in the order of the words.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"out=svg tag= out=pdf", {"key given twice: out=pdf (the first is read)"}},
      {"out=xyz tag=", {"bad value: out=xyz (pdf or svg)"}},
      {"out=svg tag= vat_rate=abc",
       {"bad value: vat_rate=abc (a rate in percent as the tool writes it, e.g. 20 or 17.5)"}},
      {"einvoice=xml out=svg tag=", {"bad value: einvoice=xml (cii, ubl, peppol or none)"}},
      {"buyer_country=ZZ out=svg tag=", {"bad value: buyer_country=ZZ (an ISO 3166-1 alpha-2 country code)"}},
      {"batch=123 line=0 out=svg tag=",
       {"bad value: batch=123 (16 lower-case hex digits)", "bad value: line=0 (a whole number of 1 or more)"}},
  };
  for (const auto& [words, problems] : cases) {
    SCOPED_TRACE(words);
    write_file(ledger_file(), lines[0] + "\n" + record + words + "\n");
    const std::string ledger_before = ledger();
    std::string reported;
    for (const std::string& problem : problems) reported += at + problem + "\n";
    const std::string verdict = std::to_string(problems.size()) + (problems.size() == 1 ? " problem\n" : " problems\n");

    run_result list = run_tool({"list", "--home", home(), "--format", "tsv"});
    EXPECT_EQ(list.status, 1);
    // list tells the problems on stderr and exits with 1, but its table is still complete: 3 lines
    // are the header and both invoices.
    EXPECT_EQ(list.err, reported);
    EXPECT_EQ(lines_of(list.out).size(), 3u) << list.out;
    run_result check = run_tool({"check", "--home", home()});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "counter 2, ledger 2 invoices, 0 void\n" + reported + verdict);
    run_result repair = run_tool({"check", "--home", home(), "--repair"});
    // No "mends" clause and no "repaired" line appears, so the output equals the plain check's.
    EXPECT_EQ(repair.out, check.out);
    EXPECT_EQ(ledger(), ledger_before);
  }
}

// Words of a key this version does not know, as a newer version writes
// them: kept, and told once per run however many lines hold them; the home
// is not damaged by them, but a bad value beside them still is.
TEST_F(Check, KeysOfANewerVersionAreKeptAndToldOnce) {
  std::vector<std::string> lines = lines_of(ledger());
  const std::string at = invoice_dir() + "/ledger:";
  const std::string told = "qalo-invoice: " + at + "1: a key this version does not know, kept as it is: colour=red\n";
  // Without check words, as an older version wrote them; the words in key order.
  auto with_words = [](const std::string& line, const std::string& before, const std::string& after) {
    // With its check word the changed line would be reported as damaged, and the unknown key would
    // not be what is tested.
    std::string words = without_check_words(line);
    const std::size_t out = words.find(" out=");
    // `before` goes in front of " out=" and `after` between the out= word and " tag=". A line with
    // " out=svg tag=" thus becomes " colour=red out=svg tag=" or " out=svg shade=dark tag=". Both
    // words must be on the line, or substr() throws.
    return words.substr(0, out) + before + words.substr(out, words.find(" tag=") - out) + after +
           words.substr(words.find(" tag="));
  };
  const std::string newer = with_words(lines[0], " colour=red", "") + "\n" + with_words(lines[1], "", " shade=dark") + "\n";
  write_file(ledger_file(), newer);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", "--format", "tsv"}, {"check"}, {"check", "--repair"}, {"export"}}) {
    SCOPED_TRACE(args.front());
    std::vector<std::string> command = args;
    command.insert(command.begin() + 1, {"--home", home()});
    run_result r = run_tool(command);
    // An unknown key is told on stderr but is no fault, so even check ends with 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, told);
  }
  // Compared after all four commands, --repair among them: the words they did not know are still
  // there, byte for byte.
  EXPECT_EQ(ledger(), newer);

  write_file(ledger_file(), with_words(lines[0], " colour=red", "") + "\n" + with_words(lines[1], "", " vat_rate=abc") + "\n");
  run_result check = run_tool({"check", "--home", home()});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.err, told);
  EXPECT_EQ(check.out, "counter 2, ledger 2 invoices, 0 void\n" + at +
                           "2: bad value: vat_rate=abc (a rate in percent as the tool writes it, e.g. 20 or 17.5)\n"
                           "1 problem\n");
}

// The entries that a traced run renamed, linked or removed in an invoice
// home (what is written under one name and then put in place or dropped):
// each as the name it has directly in HOME/invoice, its outbox or issued,
// its random tail (six letters or digits after '.' or '-') written XXXXXX.
std::multiset<std::string> temporaries_in_trace(const std::string& trace, const std::string& home) {
  // A multiset, because the number of times a name was moved is compared as well as the name.
  std::multiset<std::string> names;
  const std::string inv = home + "/invoice/";
  for (const std::string& line : lines_of(trace)) {
    std::size_t quote = line.find('"');
    // With -f and -o strace puts the process number and a blank before the call. Searching with
    // that blank tells " link" from " unlink", and " rename" also matches renameat and renameat2.
    bool moves = line.find(" rename") != std::string::npos || line.find(" link") != std::string::npos ||
                 line.find(" unlink") != std::string::npos;
    // Only the first quoted path counts, which for a rename or link is the name moved from. It
    // must start with the home's invoice directory, so a path given relative to an open directory
    // is passed over.
    if (!moves || quote == std::string::npos || line.compare(quote + 1, inv.size(), inv) != 0) continue;
    // From the opening quote, skips the quote and the directory prefix and stops before the
    // closing quote; both have to be taken off the length, which would otherwise run past the
    // name.
    std::string path = line.substr(quote + 1 + inv.size(), line.find('"', quote + 1) - quote - 1 - inv.size());
    for (const char* directory : {"outbox/", "issued/"}) {
      if (path.rfind(directory, 0) == 0) path = path.substr(std::string(directory).size());
    }
    // Cuts at the first '/', so a file moved inside a staging directory is recorded under the name
    // of that directory.
    std::string name = path.substr(0, path.find('/'));
    // The size is tested first so that the index cannot wrap below 0. Only the separator is looked
    // at, not the six characters: ".qalo-tmp-ledger.Qw3rTy" becomes ".qalo-tmp-ledger.XXXXXX".
    if (name.size() > 7 && (name[name.size() - 7] == '.' || name[name.size() - 7] == '-')) {
      name.replace(name.size() - 6, 6, "XXXXXX");
    }
    names.insert(name);
  }
  return names;
}

// Every temporary the tool itself makes starts with its prefix; the rest
// are the invoice library's counter's and the converter's own, which the
// tool cannot name (the library's SVG and PDF temporaries are made inside
// the tool's staging directory).
TEST_F(Check, TheToolsOwnTemporariesHaveItsPrefix) {
  // strace may not be installed, or the system may forbid tracing, as some containers do. The test
  // is then skipped rather than failed.
  if (run_program({"strace", "-o", "/dev/null", "true"}).status != 0) GTEST_SKIP() << "strace cannot trace here";
  // -f follows child processes, so the converter's moves are seen too. The list ends with -o
  // because the trace file's name is pushed next, and the traced command after it.
  const std::vector<std::string> strace = {"strace", "-f", "-qq", "-e", "signal=none", "-e",
                                           "trace=rename,renameat,renameat2,link,linkat,unlink,unlinkat", "-o"};
  // The leak checker of a sanitized build cannot run under a tracer.
  const std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0"};
  temp_dir other;
  // The trace lies outside both homes, so writing it cannot show up among the entries it records.
  const std::string trace = other.path() + "/trace";
  const std::string fresh = other.path() + "/fresh";
  std::vector<std::string> init = strace;
  init.push_back(trace);
  init.push_back(tool_path());
  for (const std::string& arg : init_args(fresh)) init.push_back(arg);
  ASSERT_EQ(run_program(init, env).status, 0);
  // A temporary moved by one rename is here once; one that was linked into place and then unlinked
  // is here twice, as each call is a line of the trace.
  EXPECT_EQ(temporaries_in_trace(read_or_empty(trace), fresh),
            (std::multiset<std::string>{".qalo-tmp-lastiid.XXXXXX", ".qalo-tmp-lastiid.XXXXXX",
                                        ".qalo-tmp-ledger.XXXXXX", ".qalo-tmp-ledger.XXXXXX",
                                        ".qalo-tmp-profile.XXXXXX", ".qalo-tmp-template.svg.XXXXXX",
                                        ".qalo-tmp-template.svg.XXXXXX"}));

  // An issue with its PDF and CII, after a counter that fell behind.
  write_file(invoice_dir() + "/profile",
             "trading_name = Bramble Design\nlegal_name = Bramble Design Ltd\naddress_line1 = 12 High Street\n"
             "postcode = LS1 4AB\nvat_number = GB123456789\niban = GB29NWBK60161331926819\n");
  // One less than the ledger needs, so that issue has to write the counter itself before the
  // invoice library counts the new number.
  write_file(invoice_dir() + "/lastiid", "1");
  std::vector<std::string> issue = strace;
  issue.push_back(trace);
  issue.push_back(tool_path());
  // --vat gives way to --vat-rate, so that the invoice with CII data has a rate and not just an
  // amount.
  std::vector<std::string> args = without(sample_issue(), "--vat");
  args.insert(args.end(), {"--vat-rate", "20", "--einvoice", "cii", "--addr", "4 Mill Lane"});
  issue.insert(issue.end(), args.begin(), args.end());
  run_result issued = run_program(issue, env);
  ASSERT_EQ(issued.status, 0) << issued.err;
  std::multiset<std::string> names = temporaries_in_trace(read_or_empty(trace), home());
  // erase() by value drops every copy and is content with none, so the test holds whichever way
  // the converter writes its file.
  names.erase(".goutputstream-XXXXXX");  // the converter's, where it writes through GIO
  // Everything rendered is made inside one staging directory, whatever
  // moves happen in there; the profile changed, so its snapshot is new.
  EXPECT_GT(names.erase(".qalo-tmp-render-XXXXXX"), 0u);
  std::multiset<std::string> snapshots;
  for (auto it = names.begin(); it != names.end();) {
    // The name is the prefix, 16 characters and a 7-character tail of '.' and XXXXXX. The 16
    // depend on the profile, so the name is replaced by a fixed one that can be compared; only
    // their number is checked.
    if (it->rfind(".qalo-tmp-profile-", 0) == 0 && it->size() == std::string(".qalo-tmp-profile-").size() + 16 + 7) {
      snapshots.insert(".qalo-tmp-profile-HEX.XXXXXX");
      // erase() makes the iterator passed to it invalid and returns the next one, so the loop must
      // advance by itself only in the other branch.
      it = names.erase(it);
    } else {
      ++it;
    }
  }
  EXPECT_EQ(snapshots, (std::multiset<std::string>{".qalo-tmp-profile-HEX.XXXXXX", ".qalo-tmp-profile-HEX.XXXXXX"}));
  // After the names taken out above, just these may be left. lastiid.XXXXXX, without the prefix,
  // is the invoice library's own; any other name would be a temporary that --repair could not
  // recognise as the tool's.
  EXPECT_EQ(names, (std::multiset<std::string>{".qalo-tmp-lastiid.XXXXXX", ".qalo-tmp-probe.XXXXXX", "lastiid.XXXXXX"}));
}

// Counter 3 against two ledger lines could also be made to agree by setting it back to 2, but then
// 16673 would be given out though it was counted before. The void entry closes the gap instead.
TEST_F(Check, RepairNeverLowersTheCounter) {
  write_file(invoice_dir() + "/lastiid", "3");
  run_result r = run_tool({"check", "--home", home(), "--repair"});
  EXPECT_EQ(r.out, "repaired: number 16673 entered as void\ncounter 3, ledger 2 invoices, 1 void\nconsistent\n");
  EXPECT_EQ(counter(), "3");
  // The void number is listed as such and the next invoice comes after it.
  run_result list = run_tool({"list", "--home", home(), "--format", "tsv"});
  EXPECT_EQ(lines_of(list.out).back(), "16673\t\t\t\t\t\t\t\t\t\tvoid");
  // The void line holds its number for good: the next invoice is 16674, not 16673.
  EXPECT_EQ(run_tool(sample_issue()).out.substr(0, 6), "16674\t");
}

TEST_F(Check, AnIssueAfterACrashBringsTheCounterUp) {
  // Two invoices are in the ledger and one is counted, as after a run that stopped between writing
  // the line and counting it.
  write_file(invoice_dir() + "/lastiid", "1");
  std::vector<std::string> args = sample_issue();
  args.push_back("--svg-only");
  run_result r = run_tool(args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "qalo-invoice: counter brought up from 1 to 2 to match the ledger\n");
  // Taking counter 1 at its word would give 16672 a second time. It goes to 2 first and to 3 with
  // the new invoice.
  EXPECT_EQ(r.out, "16673\t" + svg(16673) + "\n");
  EXPECT_EQ(counter(), "3");
}

TEST_F(Check, AnUnreadableCounterPointsAtTheRepair) {
  // A minus sign makes the text no decimal number, so there is no counter to correct, and issue
  // stops rather than take one from the ledger.
  write_file(invoice_dir() + "/lastiid", "-5");
  const std::string path = invoice_dir() + "/lastiid";
  run_result r = run_tool(sample_issue());
  EXPECT_EQ(r.status, 1);
  // The first two lines do not carry the tool's name; the tool's own advice follows them, and its
  // last line names the repair that sets the counter from the ledger.
  EXPECT_EQ(r.err, path + " cannot be read: no decimal number\nsuggestion: echo '0' > " + path +
                       "\nqalo-invoice: set up the invoice home with 'qalo-invoice init " + home() +
                       "'\nqalo-invoice: 'qalo-invoice check --repair --home " + home() +
                       "' sets the counter from the ledger\n");
  // Still the two lines of SetUp(): the refusal came before anything was written to the ledger.
  EXPECT_EQ(lines_of(ledger()).size(), 2u);
}

TEST_F(Check, ListReadsOnOthersQueue) {
  // While an issue holds the lock, list goes on; check and writers wait,
  // saying so. The issue's converter holds on until the test lets it go.
  std::string slow = home() + "/bin";
  ASSERT_EQ(run_program({"mkdir", slow}).status, 0);
  write_converter(slow,
                  "#!/bin/sh\ntouch \"$MARK\"\nwhile [ ! -e \"$GO\" ]; do sleep 0.01; done\n"
                  "exec /usr/bin/rsvg-convert \"$@\"\n");
  const std::string mark = home() + "/converting";
  const std::string go = home() + "/go";
  const std::string waiting = "qalo-invoice: waiting for another qalo-invoice to finish with " + home() + "/invoice\n";
  // Each command is paired with whether it has to wait for the issue that is running. list is the
  // one that does not.
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"check", "--home", home()}, true},
      {{"list", "--home", home()}, false},
      {{"init", home()}, true},
      {{"check", "--home", home(), "--repair"}, true},
  };
  for (const auto& [args, waits] : cases) {
    SCOPED_TRACE(args[0] + " " + args.back());
    // Both files are left from the case before. An old mark would end the wait below too early,
    // and an old go would let the converter run through without holding the lock.
    std::remove(mark.c_str());
    std::remove(go.c_str());
    tool_process issuing(sample_issue(), {"PATH=" + slow + ":/usr/bin:/bin", "MARK=" + mark, "GO=" + go});
    while (!exists(mark)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (waits) {
      tool_process other(args);
      // Ends when the notice is out, or when the command has finished without it, so that a
      // command that fails to wait makes the test fail instead of hang.
      while (!other.finished() && other.err_so_far() != waiting) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // Only now may the issue go on. Written any earlier, the lock might be free before the other
      // command asked for it, and there would be nothing to wait for.
      write_file(go, "");
      EXPECT_EQ(other.wait().err, waiting);
    } else {
      run_result r = run_tool(args);
      // list has to finish before this is written, while the converter still holds on. If list
      // queued for the lock, run_tool() above would not return.
      write_file(go, "");
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(issuing.wait().status, 0);
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing

namespace qalo::invoice_tool::testing {
namespace {

// One invoice of 120 lines issued as SVGs: a page file each page.
class CheckPages : public invoice_home {
 protected:
  // Issues 16671 with 120 lines, enough for several pages, through a JSON file given to --from.
  void SetUp() override {
    invoice_home::SetUp();
    std::string json = R"({"issue_date": "2026-01-05", "due_date": "2026-02-04", "client_ref": "Hartley Joinery",
      "lines": [)";
    for (int i = 1; i <= 120; ++i) {
      // A comma goes before each line but the first, as JSON allows none after the last. The price
      // is a string made of the number and .25, "7.25" for the seventh, so each line's price and
      // text differ.
      json += (i > 1 ? "," : "") + std::string(R"({"description": "Part )") + std::to_string(i) +
              R"(", "qty": 2, "unit": "H87", "price": ")" + std::to_string(i) + R"(.25", "vat_rate": 20})";
    }
    write_file(home() + "/many.json", json + "]}");
    run_result issued = run_tool({"issue", "--home", home(), "--svg-only", "--from", home() + "/many.json"});
    ASSERT_EQ(issued.status, 0) << issued.err;
  }
  std::string page(int n) const {
    // The first page has the plain name and the later ones a ".page-N" before the extension, so
    // page(1) ends in "2026-02-04.svg" and page(3) in "2026-02-04.page-3.svg".
    return outbox("invoice__16671_2026-02-04" + std::string(n == 1 ? "" : ".page-" + std::to_string(n)) + ".svg");
  }
  // Counts up from page 1 to the first page that is not there. It must be asked while all pages
  // are in place, as a gap would end the count early, and it gives 1 even with no page at all.
  int last_page() const {
    int n = 1;
    while (std::filesystem::exists(page(n + 1))) ++n;
    return n;
  }
};

TEST_F(CheckPages, EveryPageIsTheInvoicesOwnAndALostOneIsRenderedAgain) {
  const std::string ok = "counter 1, ledger 1 invoice, 0 void\nconsistent\n";
  run_result r = run_tool({"check", "--home", home()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ok);  // page files are neither stray nor a sign of lost lines
  const int last = last_page();
  // With four pages or more, page 3 is not the last one, so the cases below lose a middle page and
  // the final page separately.
  ASSERT_GE(last, 4);
  ASSERT_FALSE(std::filesystem::exists(page(last + 1)));

  struct page_case {
    int page;
    bool cut_short;  // else removed
  };
  // The last page too: its count comes from the lines, not from the pages
  // still there.
  for (const page_case& c : {page_case{3, false}, page_case{last, false}, page_case{2, true}}) {
    SCOPED_TRACE(c.page);
    const std::string path = page(c.page);
    // Kept to compare with the page as it is rendered again.
    const std::string before = read_file(path).value_or("");
    ASSERT_FALSE(before.empty());
    if (c.cut_short) {
      write_file(path, before.substr(0, before.size() / 2));
    } else {
      ASSERT_EQ(std::remove(path.c_str()), 0);
    }
    r = run_tool({"check", "--home", home()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "counter 1, ledger 1 invoice, 0 void\ninvoice 16671: " + path +
                         (c.cut_short ? " is cut short" : " is missing") +
                         "\n1 problem; 'qalo-invoice check --repair' mends 1 of them\n");
    r = run_tool({"check", "--home", home(), "--repair"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "repaired: invoice 16671 rendered again\n" + ok);
    // The new page must equal the old one byte for byte, so the same data must give the same SVG
    // each time.
    EXPECT_EQ(read_file(path).value_or(""), before);
  }
}

// A page file must hold its own page, and every page file must be a page of
// an issued invoice: pages swapped or taken from another invoice are
// rendered again from what the invoice was issued with; a page file no
// invoice has (left by a copy, or by a rendering of more pages) is told and
// left to a person.
TEST_F(CheckPages, APageHoldingAnotherOrOfNoInvoiceIsFound) {
  // 16672 of several pages too, 16673 of one.
  std::string json = R"({"issue_date": "2026-01-05", "due_date": "2026-02-04", "client_ref": "Oak Lane", "lines": [)";
  for (int i = 1; i <= 60; ++i) {
    json += (i > 1 ? "," : "") + std::string(R"({"description": "Item )") + std::to_string(i) +
            R"(", "qty": 1, "price": ")" + std::to_string(i) + R"(", "vat_rate": 20})";
  }
  write_file(home() + "/other.json", json + "]}");
  ASSERT_EQ(run_tool({"issue", "--home", home(), "--svg-only", "--from", home() + "/other.json"}).status, 0);
  // Given the due date of the other two invoices, since page_of() writes that date into every
  // name.
  std::vector<std::string> one = with_value(sample_issue(), "--due-date", "2026-02-04");
  one.push_back("--svg-only");
  ASSERT_EQ(run_tool(one).status, 0);
  // Does for any of the three invoices what page() does for 16671.
  auto page_of = [this](int number, int n) {
    return outbox("invoice__" + std::to_string(number) + "_2026-02-04" +
                  (n == 1 ? std::string() : ".page-" + std::to_string(n)) + ".svg");
  };
  // The cases below need 16672 to have a second page to borrow and 16673 to have none, so that a
  // second page of 16673 can only be stale.
  ASSERT_TRUE(exists(page_of(16672, 2)));
  ASSERT_FALSE(exists(page_of(16673, 2)));
  const int last = last_page();
  const std::string ok = "counter 3, ledger 3 invoices, 0 void\n";
  ASSERT_EQ(run_tool({"check", "--home", home()}).out, ok + "consistent\n");

  auto copy = [](const std::string& from, const std::string& to) { write_file(to, read_file(from).value_or("")); };
  const std::string mends = "; 'qalo-invoice check --repair' mends ";
  const std::string rendered = "repaired: invoice 16671 rendered again\n";
  // Used for the state before and after --repair alike, because a stale page is left where it is.
  // Its verdict has no "mends" clause for the same reason.
  auto stale = [](const std::string& path) {
    return "stale page file " + path + ": no issued invoice has such a page\n1 problem\n";
  };
  // A tag of "old" with 16671's number and date: it looks like a page of that invoice, but 16671
  // was issued with an empty tag.
  const std::string old_name = outbox("invoice_old_16671_2026-02-04.page-2.svg");
  struct page_case {
    const char* what;
    std::function<void()> damage;
    std::string found;     // the fault lines and the verdict
    std::string repaired;  // what --repair says before its verdict
    std::string after;     // the fault lines and the verdict after --repair
  };
  // Swapped pages are two faults, but the invoice is rendered again once and that mends both, so
  // "repaired" is a single line. A page taken from 16672 is no page of 16671 at all, so the text
  // names no other page number.
  const page_case cases[] = {
      {"page 2 holds page 1", [&] { copy(page(1), page(2)); },
       "invoice 16671: " + page(2) + " holds its page 1, not page 2\n1 problem" + mends + "1 of them\n", rendered,
       "consistent\n"},
      {"pages 2 and 3 swapped",
       [&] {
         // Page 2 has to be read before the copy below overwrites it, or both files would end up
         // holding page 3.
         const std::string second = read_file(page(2)).value_or("");
         copy(page(3), page(2));
         write_file(page(3), second);
       },
       "invoice 16671: " + page(2) + " holds its page 3, not page 2\ninvoice 16671: " + page(3) +
           " holds its page 2, not page 3\n2 problems" + mends + "2 of them\n",
       rendered, "consistent\n"},
      {"page 1 holds the last", [&] { copy(page(last), page(1)); },
       "invoice 16671: " + page(1) + " holds its page " + std::to_string(last) + ", not page 1\n1 problem" + mends +
           "1 of them\n",
       rendered, "consistent\n"},
      {"another invoice's page", [&] { copy(page_of(16672, 2), page(2)); },
       "invoice 16671: " + page(2) + " is not its page 2 as it was issued\n1 problem" + mends + "1 of them\n",
       rendered, "consistent\n"},
      {"a page past the last", [&] { copy(page(last), page(last + 1)); }, stale(page(last + 1)), "",
       stale(page(last + 1))},
      {"a page of an invoice of one page", [&] { copy(page(2), page_of(16673, 2)); }, stale(page_of(16673, 2)), "",
       stale(page_of(16673, 2))},
      {"a page under a name no invoice has", [&] { copy(page(2), old_name); }, stale(old_name), "", stale(old_name)},
  };
  // Every outbox file as it was issued, by path. It serves to put the outbox back before each case
  // and to judge the repair after it.
  std::map<std::string, std::string> issued;
  for (const auto& item : std::filesystem::directory_iterator(invoice_dir() + "/outbox")) {
    issued[item.path().string()] = read_file(item.path().string()).value_or("");
  }
  for (const page_case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& item : std::filesystem::directory_iterator(invoice_dir() + "/outbox")) {
      // Extra page files of the case before are removed, as --repair leaves them; the loop after
      // this one then writes every issued file back.
      if (issued.count(item.path().string()) == 0) std::filesystem::remove(item.path());
    }
    for (const auto& [path, content] : issued) write_file(path, content);
    c.damage();
    run_result found = run_tool({"check", "--home", home()});
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.out, ok + c.found);
    // The faults must come out in the same order however many jobs look at the files.
    EXPECT_EQ(run_tool({"check", "--home", home(), "-j", "4"}).out, found.out);
    run_result repair = run_tool({"check", "--home", home(), "--repair"});
    EXPECT_EQ(repair.out, c.repaired + ok + c.after);
    // An empty `repaired` marks the stale pages, which remain a problem after --repair.
    EXPECT_EQ(repair.status, c.repaired.empty() ? 1 : 0) << repair.err;
    // Holds for the stale cases too: the extra file must not lead --repair to change any page that
    // was issued.
    for (const auto& [path, content] : issued) EXPECT_EQ(read_file(path), content) << path;
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
