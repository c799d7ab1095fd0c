/*
 * Runs the owed and list commands on a home that holds a ledger and a payments file, and compares
 * exit status, stdout and stderr with exact text. The files come from accounts_home, and some
 * tests add to them or write over them before the run, so each expected table can be worked out
 * from those lines. The tables show that the day they are told on is 2027-06-30: an invoice due
 * that day is open, one due the day before is overdue. Ages and states below follow from that day,
 * so moving it, or a due date in the fixture, changes many tables at once.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "accounts_home.h"

namespace qalo::invoice_tool::testing {
namespace {

using Owed = accounts_home;

// The due dates lie on the edges of the age columns, counted in days up to 2027-06-30: 16674 is 1
// day late and 16682 is 30, both in 1-30; 16672 is 31 days late, 16681 is 61, and 16673 is 91, the
// first day of over_90. 16671, due on the day itself, is in not_due, and so is 16680, whose due
// date is the text "30 days" and gives no age. The brook row adds up 16673 and 16674, billed to
// Brook Farm and Brook Farm Ltd, at 60.00 each.
TEST_F(Owed, WhatEachClientOwesByAge) {
  run_result table = run({"owed"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.err, "");
  // Rows are in byte order of the name, which puts brook, in lower case, after Smith & Sons.
  // Padding counts characters and not bytes: the accented letter is two bytes but fills one
  // column.
  EXPECT_EQ(table.out,
            "client        not_due    1-30   31-60   61-90  over_90   total\n"
            "Caf\xc3\xa9 Nord        0.00  120.00    0.00    0.00     0.00  120.00\n"
            "Old Customer    10.00    0.00    0.00    0.00     0.00   10.00\n"
            "Smith & Sons   120.00    0.00  200.00  100.00     0.00  420.00\n"
            "brook            0.00   60.00    0.00    0.00    60.00  120.00\n"
            "total          130.00  180.00  200.00  100.00    60.00  670.00\n");
  // The same rows without padding and without the total row, so adding up the last column gives
  // 670.00 and not twice that.
  run_result tsv = run({"owed", "--format", "tsv"});
  EXPECT_EQ(tsv.status, 0) << tsv.err;
  EXPECT_EQ(tsv.out,
            "client\tnot_due\t1-30\t31-60\t61-90\tover_90\ttotal\n"
            "Caf\xc3\xa9 Nord\t0.00\t120.00\t0.00\t0.00\t0.00\t120.00\n"
            "Old Customer\t10.00\t0.00\t0.00\t0.00\t0.00\t10.00\n"
            "Smith & Sons\t120.00\t0.00\t200.00\t100.00\t0.00\t420.00\n"
            "brook\t0.00\t60.00\t0.00\t0.00\t60.00\t120.00\n");
  // As tsv, without a total row, but each row ends in CR LF.
  run_result csv = run({"owed", "--format", "csv"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "client,not_due,1-30,31-60,61-90,over_90,total\r\n"
            "Caf\xc3\xa9 Nord,0.00,120.00,0.00,0.00,0.00,120.00\r\n"
            "Old Customer,10.00,0.00,0.00,0.00,0.00,10.00\r\n"
            "Smith & Sons,120.00,0.00,200.00,100.00,0.00,420.00\r\n"
            "brook,0.00,60.00,0.00,0.00,60.00,120.00\r\n");
  run_result json = run({"owed", "--format=json"});
  EXPECT_EQ(json.status, 0) << json.err;
  // Here the total is told, as a last object whose client is null, and a reader adding up the
  // objects has to leave it out. Amounts are strings, which keeps their two decimals. The text is
  // compared whole, so the order of the keys and the indent are held to as well.
  EXPECT_EQ(json.out,
            "[\n"
            "  {\n"
            "    \"client\": \"Caf\xc3\xa9 Nord\",\n"
            "    \"not_due\": \"0.00\",\n"
            "    \"1-30\": \"120.00\",\n"
            "    \"31-60\": \"0.00\",\n"
            "    \"61-90\": \"0.00\",\n"
            "    \"over_90\": \"0.00\",\n"
            "    \"total\": \"120.00\",\n"
            "    \"currency\": \"GBP\"\n"
            "  },\n"
            "  {\n"
            "    \"client\": \"Old Customer\",\n"
            "    \"not_due\": \"10.00\",\n"
            "    \"1-30\": \"0.00\",\n"
            "    \"31-60\": \"0.00\",\n"
            "    \"61-90\": \"0.00\",\n"
            "    \"over_90\": \"0.00\",\n"
            "    \"total\": \"10.00\",\n"
            "    \"currency\": \"GBP\"\n"
            "  },\n"
            "  {\n"
            "    \"client\": \"Smith & Sons\",\n"
            "    \"not_due\": \"120.00\",\n"
            "    \"1-30\": \"0.00\",\n"
            "    \"31-60\": \"200.00\",\n"
            "    \"61-90\": \"100.00\",\n"
            "    \"over_90\": \"0.00\",\n"
            "    \"total\": \"420.00\",\n"
            "    \"currency\": \"GBP\"\n"
            "  },\n"
            "  {\n"
            "    \"client\": \"brook\",\n"
            "    \"not_due\": \"0.00\",\n"
            "    \"1-30\": \"60.00\",\n"
            "    \"31-60\": \"0.00\",\n"
            "    \"61-90\": \"0.00\",\n"
            "    \"over_90\": \"60.00\",\n"
            "    \"total\": \"120.00\",\n"
            "    \"currency\": \"GBP\"\n"
            "  },\n"
            "  {\n"
            "    \"client\": null,\n"
            "    \"not_due\": \"130.00\",\n"
            "    \"1-30\": \"180.00\",\n"
            "    \"31-60\": \"200.00\",\n"
            "    \"61-90\": \"100.00\",\n"
            "    \"over_90\": \"60.00\",\n"
            "    \"total\": \"670.00\",\n"
            "    \"currency\": \"GBP\"\n"
            "  }\n"
            "]\n");
}

// What is due back to a client counts against what the client owes, in
// not_due, however long past due the invoice is: 16676, credited wholly
// and then paid, has 120.00 due back; 16675, paid and then credited 60.00
// by 16683, of which 20.00 was refunded, 40.00.
TEST_F(Owed, WhatIsDueBackCountsNowAgainstTheClient) {
  // 16683 credits 50.00 and 10.00 of VAT, 60.00 in all, which with 20.00 of it refunded leaves
  // 40.00 due back.
  write_file(invoice_dir() + "/ledger",
             ledger() + entry_line(credit_entry(16683, "Caf\xc3\xa9 Nord", 16675, "2027-02-01", 50, 10)));
  // 13 is how many numbers the ledger now holds, 16671 to 16683; the next test writes 2 for its
  // 16671 and 16672.
  write_file(invoice_dir() + "/lastiid", "13");
  // The ids go on from 6, the fixture's last, since an id not above the one before it is refused.
  // A refund line names both the credit note and the invoice that it credits.
  write_file(payments_path(), read_file(payments_path()).value_or("") +
                                  "payment id=7 invoice=16676 date=2027-06-11 amount=120.00\n"
                                  "refund id=8 credit=16683 invoice=16675 date=2027-06-12 amount=20.00\n");
  run_result table = run({"owed"});
  EXPECT_EQ(table.status, 0) << table.err;
  // Smith & Sons has 120.00 not yet due on 16671 and 120.00 due back on 16676, which makes 0.00 in
  // not_due, while its late 200.00 and 100.00 stand untouched: money due back is not set against
  // the oldest debt. The grand total falls by the 160.00 due back, from 670.00 to 510.00.
  EXPECT_EQ(table.out,
            "client        not_due    1-30   31-60   61-90  over_90   total\n"
            "Caf\xc3\xa9 Nord      -40.00  120.00    0.00    0.00     0.00   80.00\n"
            "Old Customer    10.00    0.00    0.00    0.00     0.00   10.00\n"
            "Smith & Sons     0.00    0.00  200.00  100.00     0.00  300.00\n"
            "brook            0.00   60.00    0.00    0.00    60.00  120.00\n"
            "total          -30.00  180.00  200.00  100.00    60.00  510.00\n");
  std::vector<std::string> rows;
  for (const std::string& row : lines_of(run({"list", "--format", "tsv"}).out)) {
    // The number is the text before the first tab; the heading row has a word there and so matches
    // neither number.
    const std::string number = row.substr(0, row.find('\t'));
    if (number == "16675" || number == "16676") rows.push_back(row);
  }
  // The same sums by invoice: for 16675, 120.00 less 60.00 credited and 120.00 paid, plus 20.00
  // refunded, is -40.00. A balance below 0 turns the state to refund due, in place of the paid and
  // credited that these two have in the fixture.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "16675\t2027-02-01\t2027-03-01\tCaf\xc3\xa9 Nord\tBoiler repair\t100.00\t20.00\t\t120.00\t-40.00\trefund due",
                      "16676\t2027-03-01\t2027-03-31\tSmith & Sons\tBoiler repair\t100.00\t20.00\t\t120.00\t-120.00\trefund due",
                  }));
  // Money due back is a state of the accounts and not damage to the files, so check still exits
  // with 0.
  EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0);
}

// A client whose invoices owe nothing but have money due back is told
// alone, its total below 0.
TEST_F(Owed, AClientOwedARefundAlone) {
  // An invoice of 120.00, credited wholly and also paid, comes to -120.00. The payments are
  // written over along with the ledger, so the one payment here is the only one that counts.
  write_file(invoice_dir() + "/ledger",
             entry_line(issued_entry(16671, "2027-06-01", "2027-06-30", "Smith & Sons", 100, 20)) +
                 entry_line(credit_entry(16672, "Smith & Sons", 16671, "2027-06-01", 100, 20)));
  write_file(invoice_dir() + "/lastiid", "2");
  write_file(payments_path(), "payment id=1 invoice=16671 date=2027-06-05 amount=120.00\n");
  run_result table = run({"owed"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out,
            "client        not_due  1-30  31-60  61-90  over_90    total\n"
            "Smith & Sons  -120.00  0.00   0.00   0.00     0.00  -120.00\n"
            "total         -120.00  0.00   0.00   0.00     0.00  -120.00\n");
  // The refund is asked for by the credit note's number, not the invoice's. With no amount given
  // it covers the whole 120.00 due back, as the run after it shows; that run would prove nothing
  // if the refund had failed, hence the ASSERT.
  ASSERT_EQ(run({"refund", "16672"}).status, 0);
  EXPECT_EQ(run({"owed"}).out, "nothing is owed\n");
}

// Paid, credited, a credit note and a void number owe nothing.
TEST_F(Owed, NothingOwed) {
  // The payments file stays as the fixture made it, and that is where 16675 is paid; giving the
  // invoice another number would leave it owed. 16676 comes to 0 through its credit note 16677.
  write_file(invoice_dir() + "/ledger",
             entry_line(issued_entry(16675, "2027-02-01", "2027-03-01", "Cafe", 100, 20)) +
                 entry_line(issued_entry(16676, "2027-03-01", "2027-03-31", "Smith & Sons", 100, 20)) +
                 entry_line(credit_entry(16677, "Smith & Sons", 16676, "2027-03-01", 100, 20)) +
                 entry_line(void_entry(16679, "render failed")));
  // Only the table says in words that nothing is owed. tsv keeps its heading row, and json is an
  // empty array without the total object that otherwise ends it, so a program reading either still
  // gets well-formed input.
  const std::pair<const char*, const char*> cases[] = {
      {"table", "nothing is owed\n"},
      {"tsv", "client\tnot_due\t1-30\t31-60\t61-90\tover_90\ttotal\n"},
      {"json", "[]\n"},
  };
  for (const auto& [format, out] : cases) {
    run_result r = run({"owed", "--format", format});
    // Owing nothing is an answer and not a failure, so the status is 0 and stderr stays empty.
    EXPECT_EQ(r.status, 0) << format;
    EXPECT_EQ(r.err, "") << format;
    EXPECT_EQ(r.out, out) << format;
  }
}

// A damaged line is told as list tells it; what the other lines owe is
// still told, and the exit status is 1.
TEST_F(Owed, DamagedLinesAreTold) {
  // The damaged line comes first, so 16671 can be told only if reading goes on past it.
  write_file(invoice_dir() + "/ledger",
             "16670 garbage\n" + entry_line(issued_entry(16671, "2027-06-01", "2027-06-30", "Smith & Sons", 100, 20)));
  run_result r = run({"owed", "--format", "tsv"});
  EXPECT_EQ(r.status, 1);
  // The message gives the file and the line, counted from 1, on stderr, and so the tsv on stdout
  // can still be read by a program.
  EXPECT_EQ(r.err, invoice_dir() + "/ledger:1: unable to parse\n");
  EXPECT_EQ(r.out,
            "client\tnot_due\t1-30\t31-60\t61-90\tover_90\ttotal\n"
            "Smith & Sons\t120.00\t0.00\t0.00\t0.00\t0.00\t120.00\n");
}

// A damaged payments line is told by list and owed as a damaged ledger line
// is: what they say is owed is what the other lines say, and the exit
// status is 1.
TEST_F(Owed, DamagedPaymentsLinesAreTold) {
  const std::string clean = read_file(payments_path()).value_or("");
  std::string crlf;
  for (const std::string& line : lines_of(clean)) crlf += line + "\r\n";
  const std::string at = payments_path() + ":7: ";
  const std::string amount_form = " (an amount above 0 with two decimals)\n";
  // With CR LF ends each of the six lines is refused by itself, so six messages are expected and
  // not one for the whole file.
  std::string every_line_cr;
  for (int line = 1; line <= 6; ++line) {
    every_line_cr += payments_path() + ":" + std::to_string(line) +
                     ": ends with a carriage return (a line end saved as CR LF)\n";
  }
  // Each added line has a single fault, so its message can have no other cause: June has no 31st,
  // and a repeated id 6 shows that ids must rise, not merely never fall. Where the line has a
  // readable 5.00 for 16671, counting it by mistake would turn the 120.00 owed into 115.00 and
  // show in the listing. The CR LF case is compared with an empty file, since none of its lines
  // can be used.
  const struct {
    const char* what;
    std::string payments;
    std::string read_as;  // the payments the listing is told by
    std::string err;
  } cases[] = {
      {"amount not a number", clean + "payment id=7 invoice=16671 date=2027-06-10 amount=abc\n", clean,
       at + "bad value: amount=abc" + amount_form},
      {"amount of three decimals", clean + "payment id=7 invoice=16671 date=2027-06-10 amount=5.001\n", clean,
       at + "bad value: amount=5.001" + amount_form},
      {"not a date", clean + "payment id=7 invoice=16671 date=2027-06-31 amount=5.00\n", clean,
       at + "bad value: date=2027-06-31 (a date YYYY-MM-DD)\n"},
      {"two blanks", clean + "payment id=7  invoice=16671 date=2027-06-10 amount=5.00\n", clean,
       at + "an empty word: two blanks in a row\n"},
      {"id not above the one before", clean + "payment id=6 invoice=16671 date=2027-06-10 amount=5.00\n", clean,
       at + "id 6 is not above the id before it (6)\n"},
      {"saved with CR LF", crlf, "", every_line_cr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* command : {"list", "owed"}) {
      // The expected listing is not written out but taken from the same command, run on just the
      // payments that can be read. This has to come before the damaged payments are written, since
      // both go to the same path.
      write_file(payments_path(), c.read_as);
      const run_result told_by = run({command, "--format", "tsv"});
      // A listing from a failed run would be no measure for the damaged one, so the test stops
      // here if this run fails.
      ASSERT_EQ(told_by.status, 0) << told_by.err;
      write_file(payments_path(), c.payments);
      const run_result r = run({command, "--format", "tsv"});
      EXPECT_EQ(r.status, 1) << command;
      EXPECT_EQ(r.err, c.err) << command;
      // Equal output shows that the damaged lines changed no balance and hid no row.
      EXPECT_EQ(r.out, told_by.out) << command;
    }
  }
}

// Bad usage exits with 2, apart from the 1 of damaged files, and prints nothing on stdout. The
// hint that ends stderr names the command's own help.
TEST_F(Owed, BadUsage) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"owed", "--format", "xml"}, "qalo-invoice: unknown format 'xml' (use table, tsv, csv or json)\n"},
      {{"owed", "brook"}, "qalo-invoice: unexpected argument 'brook'\n"},
  };
  for (const auto& [args, err] : cases) {
    run_result r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, err + "Try 'qalo-invoice owed --help'.\n");
    EXPECT_EQ(r.out, "");
  }
}

using ListOfAccounts = accounts_home;

// The alias gives these tests a suite name of their own in gtest, while the fixture class stays
// the one that Owed uses.
TEST_F(ListOfAccounts, EachFilterAndTheirCombinations) {
  // --unpaid takes what has a balance above 0, part-paid included; --paid leaves out 16676, which
  // was credited. --client brook takes both Brook Farm names, and Smith finds Smith & Sons by a
  // part of the name. --from and --to go by issue date with both ends included, so 2027-05-01 and
  // 2027-06-01 both appear, or by number: from 16675 to 2027-03-31 leaves 16675 and 16676. 16680,
  // issued on "1 March", is in neither range. Two filters together keep the rows that pass both.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{},
       "number  issue_date  due_date    client_ref      concept        subtotal  total_vat  vat_rate    total    owed  state\n"
       " 16671  2027-06-01  2027-06-30  Smith & Sons    Boiler repair    100.00      20.00             120.00  120.00  open\n"
       " 16672  2027-05-01  2027-05-30  Smith & Sons    Boiler repair    200.00      40.00             240.00  200.00  overdue\n"
       " 16673  2027-01-15  2027-03-31  Brook Farm      Boiler repair     50.00      10.00              60.00   60.00  overdue\n"
       " 16674  2027-06-01  2027-06-29  Brook Farm Ltd  Boiler repair    100.00      20.00             120.00   60.00  overdue\n"
       " 16675  2027-02-01  2027-03-01  Caf\xc3\xa9 Nord       Boiler repair    100.00      20.00             120.00    0.00  paid\n"
       " 16676  2027-03-01  2027-03-31  Smith & Sons    Boiler repair    100.00      20.00             120.00    0.00  credited\n"
       " 16677  2027-06-10  2027-06-10  Smith & Sons    Credit          -100.00     -20.00            -120.00          credit note\n"
       " 16678  2027-06-10  2027-06-10  Brook Farm Ltd  Credit           -50.00     -10.00             -60.00          credit note\n"
       " 16679                                                                                                         void\n"
       " 16680  1 March     30 days     Old Customer    Boiler repair     10.00       2.00              12.00   10.00  part-paid\n"
       " 16681  2027-04-01  2027-04-30  Smith & Sons    Boiler repair    100.00      20.00             120.00  100.00  overdue\n"
       " 16682  2027-05-01  2027-05-31  Caf\xc3\xa9 Nord       Boiler repair    100.00      20.00             120.00  120.00  overdue\n"},
      {{"--unpaid"},
       "number  issue_date  due_date    client_ref      concept        subtotal  total_vat  vat_rate   total    owed  state\n"
       " 16671  2027-06-01  2027-06-30  Smith & Sons    Boiler repair    100.00      20.00            120.00  120.00  open\n"
       " 16672  2027-05-01  2027-05-30  Smith & Sons    Boiler repair    200.00      40.00            240.00  200.00  overdue\n"
       " 16673  2027-01-15  2027-03-31  Brook Farm      Boiler repair     50.00      10.00             60.00   60.00  overdue\n"
       " 16674  2027-06-01  2027-06-29  Brook Farm Ltd  Boiler repair    100.00      20.00            120.00   60.00  overdue\n"
       " 16680  1 March     30 days     Old Customer    Boiler repair     10.00       2.00             12.00   10.00  part-paid\n"
       " 16681  2027-04-01  2027-04-30  Smith & Sons    Boiler repair    100.00      20.00            120.00  100.00  overdue\n"
       " 16682  2027-05-01  2027-05-31  Caf\xc3\xa9 Nord       Boiler repair    100.00      20.00            120.00  120.00  overdue\n"},
      {{"--overdue"},
       "number  issue_date  due_date    client_ref      concept        subtotal  total_vat  vat_rate   total    owed  state\n"
       " 16672  2027-05-01  2027-05-30  Smith & Sons    Boiler repair    200.00      40.00            240.00  200.00  overdue\n"
       " 16673  2027-01-15  2027-03-31  Brook Farm      Boiler repair     50.00      10.00             60.00   60.00  overdue\n"
       " 16674  2027-06-01  2027-06-29  Brook Farm Ltd  Boiler repair    100.00      20.00            120.00   60.00  overdue\n"
       " 16681  2027-04-01  2027-04-30  Smith & Sons    Boiler repair    100.00      20.00            120.00  100.00  overdue\n"
       " 16682  2027-05-01  2027-05-31  Caf\xc3\xa9 Nord       Boiler repair    100.00      20.00            120.00  120.00  overdue\n"},
      {{"--paid"},
       "number  issue_date  due_date    client_ref  concept        subtotal  total_vat  vat_rate   total  owed  state\n"
       " 16675  2027-02-01  2027-03-01  Caf\xc3\xa9 Nord   Boiler repair    100.00      20.00            120.00  0.00  paid\n"},
      {{"--client", "brook"},
       "number  issue_date  due_date    client_ref      concept        subtotal  total_vat  vat_rate   total   owed  state\n"
       " 16673  2027-01-15  2027-03-31  Brook Farm      Boiler repair     50.00      10.00             60.00  60.00  overdue\n"
       " 16674  2027-06-01  2027-06-29  Brook Farm Ltd  Boiler repair    100.00      20.00            120.00  60.00  overdue\n"
       " 16678  2027-06-10  2027-06-10  Brook Farm Ltd  Credit           -50.00     -10.00            -60.00         credit note\n"},
      {{"--client", "Smith"},
       "number  issue_date  due_date    client_ref    concept        subtotal  total_vat  vat_rate    total    owed  state\n"
       " 16671  2027-06-01  2027-06-30  Smith & Sons  Boiler repair    100.00      20.00             120.00  120.00  open\n"
       " 16672  2027-05-01  2027-05-30  Smith & Sons  Boiler repair    200.00      40.00             240.00  200.00  overdue\n"
       " 16676  2027-03-01  2027-03-31  Smith & Sons  Boiler repair    100.00      20.00             120.00    0.00  credited\n"
       " 16677  2027-06-10  2027-06-10  Smith & Sons  Credit          -100.00     -20.00            -120.00          credit note\n"
       " 16681  2027-04-01  2027-04-30  Smith & Sons  Boiler repair    100.00      20.00             120.00  100.00  overdue\n"},
      {{"--from", "2027-05-01", "--to", "2027-06-01"},
       "number  issue_date  due_date    client_ref      concept        subtotal  total_vat  vat_rate   total    owed  state\n"
       " 16671  2027-06-01  2027-06-30  Smith & Sons    Boiler repair    100.00      20.00            120.00  120.00  open\n"
       " 16672  2027-05-01  2027-05-30  Smith & Sons    Boiler repair    200.00      40.00            240.00  200.00  overdue\n"
       " 16674  2027-06-01  2027-06-29  Brook Farm Ltd  Boiler repair    100.00      20.00            120.00   60.00  overdue\n"
       " 16682  2027-05-01  2027-05-31  Caf\xc3\xa9 Nord       Boiler repair    100.00      20.00            120.00  120.00  overdue\n"},
      {{"--from", "16675", "--to", "2027-03-31"},
       "number  issue_date  due_date    client_ref    concept        subtotal  total_vat  vat_rate   total  owed  state\n"
       " 16675  2027-02-01  2027-03-01  Caf\xc3\xa9 Nord     Boiler repair    100.00      20.00            120.00  0.00  paid\n"
       " 16676  2027-03-01  2027-03-31  Smith & Sons  Boiler repair    100.00      20.00            120.00  0.00  credited\n"},
      {{"--unpaid", "--client", "Smith"},
       "number  issue_date  due_date    client_ref    concept        subtotal  total_vat  vat_rate   total    owed  state\n"
       " 16671  2027-06-01  2027-06-30  Smith & Sons  Boiler repair    100.00      20.00            120.00  120.00  open\n"
       " 16672  2027-05-01  2027-05-30  Smith & Sons  Boiler repair    200.00      40.00            240.00  200.00  overdue\n"
       " 16681  2027-04-01  2027-04-30  Smith & Sons  Boiler repair    100.00      20.00            120.00  100.00  overdue\n"},
  };
  // Column widths come from the rows left after filtering, so the headings differ between cases:
  // total is one wider where the -120.00 of a credit note is listed.
  for (const auto& [filter, out] : cases) {
    std::vector<std::string> args = {"list"};
    args.insert(args.end(), filter.begin(), filter.end());
    run_result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The leading :: is needed, since a plain testing here would be found as
    // qalo::invoice_tool::testing and not as gtest's namespace.
    EXPECT_EQ(r.out, out) << ::testing::PrintToString(filter);
  }
}

// The JSON carries the state and what is owed beside the keys it had.
TEST_F(ListOfAccounts, JsonCarriesStateAndOwed) {
  run_result r = run({"list", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json listing = nlohmann::json::parse(r.out);
  ASSERT_TRUE(listing.is_array());
  // What is owed is null, not "0.00", for credit notes and the void number, since no balance
  // applies to them; paid and credited invoices do have one, and it is "0.00".
  const std::map<std::uint64_t, std::pair<nlohmann::json, std::string>> expected = {
      {16671, {"120.00", "open"}},         {16672, {"200.00", "overdue"}},   {16673, {"60.00", "overdue"}},
      {16674, {"60.00", "overdue"}},       {16675, {"0.00", "paid"}},        {16676, {"0.00", "credited"}},
      {16677, {nullptr, "credit note"}},   {16678, {nullptr, "credit note"}}, {16679, {nullptr, "void"}},
      {16680, {"10.00", "part-paid"}},     {16681, {"100.00", "overdue"}},   {16682, {"120.00", "overdue"}},
  };
  // currency is here though the table has no column for it. Every object must have exactly these
  // keys, the void number's too, so a value that is lacking cannot be shown by leaving its key
  // out.
  const std::set<std::string> keys = {"client_ref", "concept",  "currency",  "due_date", "issue_date", "number",
                                      "owed",       "state",    "subtotal",  "total",    "total_vat",  "vat_rate"};
  std::map<std::uint64_t, std::pair<nlohmann::json, std::string>> found;
  for (const nlohmann::json& object : listing) {
    std::set<std::string> its_keys;
    for (const auto& item : object.items()) its_keys.insert(item.key());
    EXPECT_EQ(its_keys, keys);
    found[object.at("number").get<std::uint64_t>()] = {object.at("owed"), object.at("state").get<std::string>()};
  }
  // Comparing whole maps fails on a missing number and on an unexpected one, as well as on a wrong
  // balance or state.
  EXPECT_EQ(found, expected);
  // Filtered as the table is.
  const nlohmann::json overdue = nlohmann::json::parse(run({"list", "--format", "json", "--overdue", "--client", "brook"}).out);
  // Indexing a const array past its end is undefined in nlohmann::json, so the size must hold
  // before the elements are read. Of the three brook rows the credit note 16678 drops out, since
  // it is not overdue.
  ASSERT_EQ(overdue.size(), 2u);
  EXPECT_EQ(overdue[0].at("number"), 16673);
  EXPECT_EQ(overdue[1].at("number"), 16674);
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
