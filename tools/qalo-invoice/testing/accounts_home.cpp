/*
 * Builds the fixture home in two steps: the base class has the tool's init set it up, then the
 * ledger, counter and payments files are written whole, without issuing or paying through the
 * tool. This lets one home hold dates and states that runs on a single day would not give. Tests
 * then go through run(), which fixes the day that the dates here are counted against.
 */
#include "accounts_home.h"

#include "ledger_fixtures.h"

namespace qalo::invoice_tool::testing {

void accounts_home::SetUp() {
  invoice_home::SetUp();
  issued_invoice brook = issued_entry(16673, "2027-01-15", "2027-03-31", "Brook Farm", 50, 10);
  brook.client = "brook";
  issued_invoice brook_ltd = issued_entry(16674, "2027-06-01", "2027-06-29", "Brook Farm Ltd", 100, 20);
  brook_ltd.client = "brook";
  // Takes 50 + 10 = 60.00 off invoice 16674 of 120.00, so 60.00 of it stays due.
  issued_invoice credited_half = credit_entry(16678, "Brook Farm Ltd", 16674, "2027-06-01", 50, 10);
  credited_half.client = "brook";
  const std::string cafe = "Caf\xc3\xa9 Nord";
  write_file(invoice_dir() + "/ledger",
             entry_line(issued_entry(16671, "2027-06-01", "2027-06-30", "Smith & Sons", 100, 20)) +
                 entry_line(issued_entry(16672, "2027-05-01", "2027-05-30", "Smith & Sons", 200, 40)) +
                 entry_line(brook) + entry_line(brook_ltd) +
                 entry_line(issued_entry(16675, "2027-02-01", "2027-03-01", cafe, 100, 20)) +
                 entry_line(issued_entry(16676, "2027-03-01", "2027-03-31", "Smith & Sons", 100, 20)) +
                 entry_line(credit_entry(16677, "Smith & Sons", 16676, "2027-03-01", 100, 20)) + entry_line(credited_half) +
                 entry_line(void_entry(16679, "render failed")) +
                 entry_line(issued_entry(16680, "1 March", "30 days", "Old Customer", 10, 2)) +
                 entry_line(issued_entry(16681, "2027-04-01", "2027-04-30", "Smith & Sons", 100, 20)) +
                 entry_line(issued_entry(16682, "2027-05-01", "2027-05-31", cafe, 100, 20)));
  write_file(invoice_dir() + "/lastiid", "12");
  // Event 4 undoes payment 3, so of the 12.00 of invoice 16680 only the 2.00 of payment 5 counts
  // and 10.00 is left.
  write_file(payments_path(),
             "payment id=1 invoice=16672 date=2027-05-10 amount=40.00\n"
             "payment id=2 invoice=16675 date=2027-02-10 amount=120.00\n"
             "payment id=3 invoice=16680 date=2027-03-01 amount=5.00\n"
             "reversal id=4 of=3 invoice=16680 date=2027-03-02\n"
             "payment id=5 invoice=16680 date=2027-03-05 amount=2.00\n"
             "payment id=6 invoice=16681 date=2027-05-01 amount=20.00\n");
}

// `args` must begin with the command's name, as the insertion goes just after it: {"list"} becomes
// {"list", "--home", DIR}.
run_result accounts_home::run(std::vector<std::string> args) const {
  args.insert(args.begin() + 1, {"--home", home()});
  return run_tool(args, {accounts_today});
}

}  // namespace qalo::invoice_tool::testing
