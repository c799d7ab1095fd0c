/*
 * Damages a home that holds two issued invoices and checks what the check command finds, what
 * --repair mends and what it leaves. A plain check only reads; a repair sets the counter from the
 * ledger, adds void entries, renders missing files again and removes stray temporaries, but
 * rewrites no ledger line. Later tests cover how an issue behaves after such damage and which
 * commands wait for the lock. Numbers are 16670 plus the counter, so the two invoices leave it at
 * 2.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// A home with two invoices issued as SVGs.
class Check : public invoice_home {
 protected:
  void SetUp() override {
    invoice_home::SetUp();
    for (const char* client : {"Smith", "Jones"}) {
      std::vector<std::string> args = with_value(sample_issue(), "--client-ref", client);
      args.push_back("--svg-only");
      ASSERT_EQ(run_tool(args).status, 0);
    }
  }
  std::string svg(int number) const { return outbox("invoice__" + std::to_string(number) + "_2027-01-17.svg"); }
  std::string ledger_file() const { return invoice_dir() + "/ledger"; }
};

TEST_F(Check, AConsistentHomeSaysSo) {
  run_result r = run_tool({"check", "--home", home()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "counter 2, ledger 2 invoices, 0 void\nconsistent\n");
  EXPECT_EQ(r.err, "");
}

struct damage_case {
  const char* what;
  std::function<void()> damage;
  std::string found;     // the fault lines check prints, given the home
  std::string repaired;  // what --repair prints before its verdict
  std::string after;     // the verdict after --repair when it mends all, else ""
};

std::string read_or_empty(const std::string& path) { return read_file(path).value_or(""); }

TEST_F(Check, FindsEachFaultAndRepairsWhatItMay) {
  const std::string inv = invoice_dir();
  const std::string ledger_name = inv + "/ledger";
  const std::string ok = "counter 2, ledger 2 invoices, 0 void\nconsistent\n";
  const std::string advice = "'qalo-invoice check --repair' mends 1 of them\n";
  // The ledger ends at 16672, so a counter of 0 is 2 short, and 4 means 16673 and 16674 were
  // counted without a record. 5000 would mean void entries up to 21670, which is 4998 numbers and
  // over the limit of 1000, so that repair is refused and no advice is printed.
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
      {"counter far ahead", [this]() { write_file(invoice_dir() + "/lastiid", "5000"); },
       "counter 5000, ledger 2 invoices, 0 void\nnumbers 16673 to 21670 are counted but in no ledger line\n1 problem\n",
       "not repaired: numbers 16673 to 21670 entered as void: more than 1000 numbers\n", ""},
      {"duplicate number",
       [this]() { write_file(ledger_file(), ledger() + lines_of(ledger())[0] + "\n"); },
       "counter 2, ledger 3 invoices, 0 void\nnumber 16671 is on ledger lines 1, 3\n1 problem\n", "", ""},
      {"damaged line", [this]() { write_file(ledger_file(), ledger() + "garbage\n"); },
       "counter 2, ledger 2 invoices, 0 void\n" + ledger_name + ":3: unable to parse\n1 problem\n", "", ""},
      {"last line end missing",
       [this]() {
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
         // Half of the file is kept under its usual name, so a look at whether it exists would not
         // find this fault.
         std::string whole = read_or_empty(svg(16672));
         write_file(svg(16672), whole.substr(0, whole.size() / 2));
       },
       "counter 2, ledger 2 invoices, 0 void\ninvoice 16672: " + svg(16672) + " is cut short\n1 problem; " + advice,
       "repaired: invoice 16672 rendered again\n", ok},
      {"stray temporaries",
       [this]() {
         // Four strays in three directories: the invoice directory, outbox and issued. The
         // temporary directory counts once, whatever lies in it, and goes as a whole. The "3" in
         // the temporary counter is not taken for the counter, which still reads 2.
         write_file(invoice_dir() + "/.qalo-tmp-lastiid.Ab12Cd", "3");
         write_file(outbox(".qalo-tmp-invoice__16671_2027-01-17.xml.xY9z0Q"), "<Inv");
         ASSERT_EQ(run_program({"mkdir", "-p", outbox(".qalo-tmp-render-q1W2e3/deeper")}).status, 0);
         write_file(outbox(".qalo-tmp-render-q1W2e3/deeper/invoice__16673_2027-01-17.svg"), "<svg/>");
         ASSERT_EQ(run_program({"mkdir", invoice_dir() + "/issued"}).status, 0);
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
    // Called by hand because gtest runs it once per test, not per case. The expected texts were
    // built before the loop, so the home's path and the numbers 16671 and 16672 must come out the
    // same each time.
    SetUp();
    c.damage();
    const std::string counter_before = counter();
    const std::string ledger_before = ledger();
    run_result found = run_tool({"check", "--home", home()});
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.out, c.found);
    EXPECT_EQ(counter(), counter_before) << "a plain check changes nothing";
    EXPECT_EQ(ledger(), ledger_before);

    run_result repair = run_tool({"check", "--home", home(), "--repair"});
    // Without this guard, the substr that starts at c.repaired.size() further down would throw on
    // a shorter output.
    ASSERT_GE(repair.out.size(), c.repaired.size());
    EXPECT_EQ(repair.out.substr(0, c.repaired.size()), c.repaired);
    EXPECT_EQ(repair.status, c.after.empty() ? 1 : 0) << repair.out;
    // Only the beginning is compared: a repair may append void entries or a missing line end after
    // it.
    EXPECT_EQ(ledger().substr(0, ledger_before.size()), ledger_before) << "no ledger line is rewritten";
    if (!c.after.empty()) {
      EXPECT_EQ(repair.out.substr(c.repaired.size()), c.after);
    }
  }
}

TEST_F(Check, RepairNeverLowersTheCounter) {
  // Counter 3 with a ledger ending at 16672 leaves 16673 without a record. Setting the counter
  // back to 2 would give that number out again, so it is entered as void instead.
  write_file(invoice_dir() + "/lastiid", "3");
  run_result r = run_tool({"check", "--home", home(), "--repair"});
  EXPECT_EQ(r.out, "repaired: number 16673 entered as void\ncounter 3, ledger 2 invoices, 1 void\nconsistent\n");
  EXPECT_EQ(counter(), "3");
  // The void number is listed as such and the next invoice comes after it.
  run_result list = run_tool({"list", "--home", home(), "--format", "tsv"});
  EXPECT_EQ(lines_of(list.out).back(), "16673\t\t\t\t\t\t\t\t\tvoid");
  EXPECT_EQ(run_tool(sample_issue()).out.substr(0, 6), "16674\t");
}

TEST_F(Check, AnIssueAfterACrashBringsTheCounterUp) {
  // The ledger already holds 16672, but a counter of 1 would hand that number out again. The issue
  // first raises it to 2, then takes 16673 and leaves 3.
  write_file(invoice_dir() + "/lastiid", "1");
  std::vector<std::string> args = sample_issue();
  args.push_back("--svg-only");
  run_result r = run_tool(args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "qalo-invoice: counter brought up from 1 to 2 to match the ledger\n");
  EXPECT_EQ(r.out, "16673\t" + svg(16673) + "\n");
  EXPECT_EQ(counter(), "3");
}

TEST_F(Check, AnUnreadableCounterPointsAtTheRepair) {
  write_file(invoice_dir() + "/lastiid", "-5");
  const std::string path = invoice_dir() + "/lastiid";
  run_result r = run_tool(sample_issue());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, path + " cannot be read: no decimal number\nsuggestion: echo '0' > " + path +
                       "\nqalo-invoice: set up the invoice home with 'qalo-invoice init " + home() +
                       "'\nqalo-invoice: 'qalo-invoice check --repair --home " + home() +
                       "' sets the counter from the ledger\n");
  // The refused issue added nothing: these are the two from SetUp.
  EXPECT_EQ(lines_of(ledger()).size(), 2u);
}

TEST_F(Check, ReadersWaitForNoLockWritersQueue) {
  // While an issue holds the lock, readers go on and writers wait, saying so.
  std::string slow = home() + "/bin";
  ASSERT_EQ(run_program({"mkdir", slow}).status, 0);
  // The converter leaves its mark once it runs, then sleeps 1.5 seconds, which keeps the issue and
  // its lock going while the other command starts. The real converter is named by its full path,
  // because a search of PATH would find this script again.
  write_converter(slow, "#!/bin/sh\ntouch \"$MARK\"\nsleep 1.5\nexec /usr/bin/rsvg-convert \"$@\"\n");
  const std::string mark = home() + "/converting";
  const std::string waiting = "qalo-invoice: waiting for another qalo-invoice to finish with " + home() + "/invoice\n";
  // The flag tells whether the command must wait: a repair and init write to the home, a plain
  // check and list only read.
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"check", "--home", home()}, false},
      {{"list", "--home", home()}, false},
      {{"init", home()}, true},
      {{"check", "--home", home(), "--repair"}, true},
  };
  for (const auto& [args, waits] : cases) {
    SCOPED_TRACE(args[0] + " " + args.back());
    // A mark left by the round before would end the wait below at once, before this round's issue
    // holds the lock.
    std::remove(mark.c_str());
    // No --svg-only here: the converter has to run for the mark to appear.
    tool_process issuing(sample_issue(), {"PATH=" + slow + ":/usr/bin:/bin", "MARK=" + mark});
    while (!exists(mark)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    run_result r = run_tool(args);
    EXPECT_EQ(r.err, waits ? waiting : "");
    EXPECT_EQ(issuing.wait().status, 0);
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
