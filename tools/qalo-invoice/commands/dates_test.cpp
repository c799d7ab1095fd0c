// The dates of an invoice as people write them, through the built tool:
// today's date by default and by "today", a due date "+N" days after the
// issue date, and the payment_days of the client, else of the profile,
// when none is given; the ledger keeps the dates they stand for.
#include <gtest/gtest.h>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// Passed to runs as their environment, so that expected dates hold whatever day the tests run.
// From it +30 gives 2027-01-17: 13 days reach the end of December and 17 are left.
const std::string today = "QALO_INVOICE_TODAY=2026-12-18";
// Closes the error text of an issue refused with status 2, whether its dates came from options,
// the environment, the profile or a JSON file. The batch errors below end without it.
const std::string try_issue = "Try 'qalo-invoice issue --help'.\n";

class Dates : public invoice_home {
 protected:
  // An invoice whose dates are all the case gives.
  std::vector<std::string> issue(const std::vector<std::string>& dates, bool for_client = false) const {
    // No date option is put in here, so a case that gives none reaches the tool's own defaults.
    std::vector<std::string> args = {"issue", "--home", home(), "--concept", "Boiler repair", "--subtotal", "100",
                                     "--vat", "20", "--svg-only"};
    // The two ways to name a client decide whose payment_days can apply: brook is a stored client
    // with 10, while --client-ref gives just a name and leaves the profile's days to count.
    if (for_client) {
      args.insert(args.end(), {"--client", "brook"});
    } else {
      args.insert(args.end(), {"--client-ref", "Smith & Sons"});
    }
    args.insert(args.end(), dates.begin(), dates.end());
    return args;
  }
  // The table passes "" here for a case without profile days, which replaces the value set by the
  // case before. A failed ASSERT leaves only this helper: the calling test records the failure and
  // goes on.
  void set_payment_days(const std::string& days) {
    run_result r = run_tool({"profile", "--home", home(), "set", "payment_days", days});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The 10 days differ from the 30 the cases give the profile, so the due date shows which was
  // used: 2026-12-28 for the client, 2027-01-17 for the profile.
  void add_client() {
    run_result r = run_tool(
        {"client", "--home", home(), "add", "brook", "--name", "Brook Farm", "--addr", "Hill Top", "--payment-days", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The issue and due date of the last invoice, as the ledger keeps them.
  std::string last_dates() const {
    // No QALO_INVOICE_TODAY is needed for this run, as only the two stored dates are read from it
    // and not the state, which changes with the day.
    run_result r = run_tool({"list", "--home", home(), "--format", "tsv"});
    std::vector<std::string> rows = lines_of(r.out);
    if (rows.size() < 2) return "<none>";
    std::vector<std::string> cells = tab_cells(rows.back());
    // Cell 0 is the invoice number, then come the issue date and the due date.
    return cells[1] + " " + cells[2];
  }
};

TEST_F(Dates, EachFormAndWhereTheDueDateComesFrom) {
  struct date_case {
    const char* name;
    std::string profile_days;  // "" none
    bool for_client;           // brook, whose payment_days are 10
    std::vector<std::string> options;
    // May hold its own QALO_INVOICE_TODAY, which then replaces the usual one.
    std::vector<std::string> env;
    std::string dates;  // issue and due date kept, or "" when refused
    // Written without the closing try_issue line, which the loop adds. For a case that is issued
    // it is not compared.
    std::string err;
  };
  // Between them the cases fix the order of sources for the due date: the option wins over the
  // environment, the client and the profile, and the client wins over the profile. They also fix
  // the range of +N at both ends: +0 and +365 are taken, +366 is refused.
  const date_case cases[] = {
      {"no due date from anywhere", "", false, {}, {}, "", "qalo-invoice: missing --due-date (or QALO_INVOICE_DUE_DATE)\n"},
      {"issued today by default", "", false, {"--due-date", "2027-01-31"}, {}, "2026-12-18 2027-01-31", ""},
      {"today and +0", "", false, {"--issue-date", "today", "--due-date", "+0"}, {}, "2026-12-18 2026-12-18", ""},
      {"+30", "", false, {"--issue-date", "2026-12-01", "--due-date", "+30"}, {}, "2026-12-01 2026-12-31", ""},
      {"+1 over a month's end", "", false, {"--issue-date", "2028-02-28", "--due-date", "+1"}, {},
       "2028-02-28 2028-02-29", ""},
      {"+365", "", false, {"--due-date", "+365"}, {}, "2026-12-18 2027-12-18", ""},
      {"due today", "", false, {"--issue-date", "2026-12-01", "--due-date", "today"}, {}, "2026-12-01 2026-12-18", ""},
      {"+N after a free-text issue date", "", false, {"--issue-date", "18 Dec", "--due-date", "+30"}, {}, "",
       "qalo-invoice: --due-date: the issue date '18 Dec' is not a calendar date YYYY-MM-DD, so '+30' cannot give "
       "the due date\n"},
      {"+ and no number", "", false, {"--due-date", "+x"}, {}, "",
       "qalo-invoice: --due-date: '+x' is not '+' and a whole number of days from 0 to 365\n"},
      {"+366", "", false, {"--due-date", "+366"}, {}, "",
       "qalo-invoice: --due-date: '+366' is not '+' and a whole number of days from 0 to 365\n"},
      {"profile's payment_days", "30", false, {}, {}, "2026-12-18 2027-01-17", ""},
      {"profile's payment_days after a free-text issue date", "30", false, {"--issue-date", "18 Dec"}, {}, "",
       "qalo-invoice: profile payment_days: the issue date '18 Dec' is not a calendar date YYYY-MM-DD, so "
       "payment_days cannot give the due date\n"},
      {"the client's payment_days win over the profile's", "30", true, {}, {}, "2026-12-18 2026-12-28", ""},
      {"the option wins over the client's", "30", true, {"--due-date", "+5"}, {}, "2026-12-18 2026-12-23", ""},
      {"the option wins over the profile's", "30", false, {"--due-date", "2027-02-01"}, {}, "2026-12-18 2027-02-01", ""},
      {"the environment's today and +N", "", false, {},
       {"QALO_INVOICE_ISSUE_DATE=today", "QALO_INVOICE_DUE_DATE=+14"}, "2026-12-18 2027-01-01", ""},
      {"the environment's issue date and the profile's days", "30", false, {}, {"QALO_INVOICE_ISSUE_DATE=2026-12-01"},
       "2026-12-01 2026-12-31", ""},
      {"the option over the environment's +N", "", false, {"--due-date", "+7"}, {"QALO_INVOICE_DUE_DATE=+14"},
       "2026-12-18 2026-12-25", ""},
      {"the environment's +N refused", "", false, {}, {"QALO_INVOICE_DUE_DATE=+x"}, "",
       "qalo-invoice: QALO_INVOICE_DUE_DATE: '+x' is not '+' and a whole number of days from 0 to 365\n"},
      // Where calendars bite.
      {"+30 over a leap day", "", false, {"--issue-date", "2028-02-15", "--due-date", "+30"}, {},
       "2028-02-15 2028-03-16", ""},
      {"+90 over a year's end and a leap day", "", false, {"--issue-date", "2027-12-15", "--due-date", "+90"}, {},
       "2027-12-15 2028-03-14", ""},
      {"+365 from a leap day", "", false, {"--issue-date", "2028-02-29", "--due-date", "+365"}, {},
       "2028-02-29 2029-02-28", ""},
      {"+1 on a year's last day", "", false, {"--issue-date", "2026-12-31", "--due-date", "+1"}, {},
       "2026-12-31 2027-01-01", ""},
      {"+30 past 32-bit time", "", false, {"--issue-date", "2038-01-19", "--due-date", "+30"}, {},
       "2038-01-19 2038-02-18", ""},
      {"today a leap day, and the profile's days", "30", false, {}, {"QALO_INVOICE_TODAY=2028-02-29"},
       "2028-02-29 2028-03-30", ""},
      {"today in 2040, due +1 in the next year", "", false, {"--due-date", "+1"}, {"QALO_INVOICE_TODAY=2040-12-31"},
       "2040-12-31 2041-01-01", ""},
  };
  // Added once, before the loop, since the cases reset the profile's days and the ledger but not
  // the clients. Cases that do not name brook are unaffected by its 10 days.
  add_client();
  for (const date_case& c : cases) {
    SCOPED_TRACE(c.name);
    set_payment_days(c.profile_days);
    // Starts each case with an empty ledger, so that a refused case can be checked to have written
    // nothing and last_dates() cannot pick up an earlier case's invoice.
    write_file(invoice_dir() + "/ledger", "");
    std::vector<std::string> env = c.env;
    // A case with its own today keeps it: with 2028-02-29 and 30 profile days the due date must be
    // 2028-03-30, not one counted from 2026-12-18.
    if (!sets(env, today)) env.push_back(today);
    run_result r = run_tool(issue(c.options, c.for_client), env);
    // Empty dates mark a case that must be refused: status 2, the exact error, and a ledger as
    // empty as before the run.
    if (c.dates.empty()) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, c.err + try_issue);
      EXPECT_EQ(ledger(), "");
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(last_dates(), c.dates);
    }
  }
}

// A batch without an issue_date column, or with a cell left empty, issues
// today; its due dates take +N and, left empty, the profile's days.
TEST_F(Dates, BatchCells) {
  set_payment_days("30");
  const std::string file = home() + "/orders.tsv";
  // There is no issue_date column, and the second row leaves due_date empty between two tabs. So
  // the first row is due 7 days after today, 2026-12-25, and the second takes the profile's 30
  // days, 2027-01-17.
  write_file(file,
             "client_ref\tcli_addr1\tdue_date\tconcept\tsubtotal\ttotal_vat\n"
             "Smith & Sons\t4 Mill Lane\t+7\tBoiler repair\t100\t20\n"
             "Brook Farm\tHill Top\t\tBoiler repair\t100\t20\n");
  run_result r = run_tool({"batch", "--svg-only", "--home", home(), file}, {today});
  ASSERT_EQ(r.status, 0) << r.err;
  // Listed with the same today as the batch, because the state column depends on the day: both due
  // dates lie ahead, so both rows read open.
  run_result listed = run_tool({"list", "--home", home(), "--format", "csv"}, {today});
  EXPECT_EQ(listed.out,
            "number,issue_date,due_date,client_ref,concept,subtotal,total_vat,vat_rate,total,owed,state\r\n"
            "16671,2026-12-18,2026-12-25,Smith & Sons,Boiler repair,100.00,20.00,20,120.00,120.00,open\r\n"
            "16672,2026-12-18,2027-01-17,Brook Farm,Boiler repair,100.00,20.00,20,120.00,120.00,open\r\n");

  const std::string dated = home() + "/dated.tsv";
  // Here the column exists: its first cell is empty and means today, its second is free text, from
  // which +1 cannot be counted.
  write_file(dated,
             "issue_date\tclient_ref\tdue_date\tconcept\tsubtotal\ttotal_vat\n"
             "\tSmith & Sons\t+1\tGutters\t100\t20\n"
             "18 Dec\tSmith & Sons\t+1\tGutters\t100\t20\n");
  // The line that cannot be issued is told; the others are issued.
  run_result partly = run_tool({"batch", "--svg-only", "--home", home(), dated}, {today});
  EXPECT_EQ(partly.status, 1);
  EXPECT_EQ(partly.err, dated +
                            ":3: due_date: the issue date '18 Dec' is not a calendar date YYYY-MM-DD, so '+1' cannot "
                            "give the due date\n" +
                            dated + ": issued 1, failed 1\n");
  // The refused line added nothing after the good one, so the last invoice is still the one issued
  // today and due a day later.
  EXPECT_EQ(last_dates(), "2026-12-18 2026-12-19");
}

// What is owed and how late, on the days where calendars bite: a year's
// end, a leap day and the day after it, and past 32-bit time.
TEST_F(Dates, StatesAndAgeingWhereCalendarsBite) {
  // Each row is a client, an issue date and a due date. The due dates are the last day of a year,
  // a leap day, and the day on which signed 32-bit time runs out.
  const std::vector<std::vector<std::string>> invoices = {
      {"Abbey", "2027-12-01", "2027-12-31"},
      {"Brook", "2028-01-30", "2028-02-29"},
      {"Croft", "2037-12-20", "2038-01-19"},
  };
  for (const std::vector<std::string>& i : invoices) {
    run_result r = run_tool({"issue", "--home", home(), "--svg-only", "--client-ref", i[0], "--concept", "Survey",
                             "--subtotal", "100", "--vat", "20", "--issue-date", i[1], "--due-date", i[2]});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  struct day_case {
    const char* today;
    const char* states;  // of Abbey, Brook and Croft, as list shows them
    const char* owed;    // owed's rows, without the header
  };
  // An invoice is still open on its due date and overdue from the next day. One issued later than
  // the day asked about counts too: on 2027-12-31 Croft, dated 2037, is listed as open and owed as
  // not due.
  const day_case cases[] = {
      {"2027-12-31", "open open open",
       "Abbey,120.00,0.00,0.00,0.00,0.00,120.00\r\nBrook,120.00,0.00,0.00,0.00,0.00,120.00\r\n"
       "Croft,120.00,0.00,0.00,0.00,0.00,120.00\r\n"},
      {"2028-01-01", "overdue open open",
       "Abbey,0.00,120.00,0.00,0.00,0.00,120.00\r\nBrook,120.00,0.00,0.00,0.00,0.00,120.00\r\n"
       "Croft,120.00,0.00,0.00,0.00,0.00,120.00\r\n"},
      // Abbey is 60 days past due on the leap day, 61 the day after.
      {"2028-02-29", "overdue open open",
       "Abbey,0.00,0.00,120.00,0.00,0.00,120.00\r\nBrook,120.00,0.00,0.00,0.00,0.00,120.00\r\n"
       "Croft,120.00,0.00,0.00,0.00,0.00,120.00\r\n"},
      {"2028-03-01", "overdue overdue open",
       "Abbey,0.00,0.00,0.00,120.00,0.00,120.00\r\nBrook,0.00,120.00,0.00,0.00,0.00,120.00\r\n"
       "Croft,120.00,0.00,0.00,0.00,0.00,120.00\r\n"},
      {"2038-01-20", "overdue overdue overdue",
       "Abbey,0.00,0.00,0.00,0.00,120.00,120.00\r\nBrook,0.00,0.00,0.00,0.00,120.00,120.00\r\n"
       "Croft,0.00,120.00,0.00,0.00,0.00,120.00\r\n"},
  };
  // Nothing is issued or paid inside the loop, so the day alone accounts for the differences
  // between cases.
  for (const day_case& c : cases) {
    SCOPED_TRACE(c.today);
    const std::string on = std::string("QALO_INVOICE_TODAY=") + c.today;
    run_result listed = run_tool({"list", "--home", home(), "--format", "tsv"}, {on});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::string states;
    for (const std::string& row : lines_of(listed.out)) {
      // Searching back from position 0 can match only at the start of the row, which makes this a
      // prefix test that drops the header.
      if (row.rfind("number", 0) == 0) continue;
      // The state is the last column, so it is what follows the last tab. The states are joined by
      // single spaces in ledger order, as in "overdue open open".
      states += (states.empty() ? "" : " ") + row.substr(row.rfind('\t') + 1);
    }
    EXPECT_EQ(states, c.states);
    run_result owed = run_tool({"owed", "--home", home(), "--format", "csv"}, {on});
    ASSERT_EQ(owed.status, 0) << owed.err;
    EXPECT_EQ(owed.out, std::string("client,not_due,1-30,31-60,61-90,over_90,total\r\n") + c.owed);
  }
}

// An invoice as JSON: a missing or empty issue_date is today, and its due
// date takes +N and the profile's days.
TEST_F(Dates, JsonInvoices) {
  // Counted from 2026-12-18, 14 days give 2027-01-01; from 2026-12-01 they give 2026-12-15.
  set_payment_days("14");
  const std::string lines = R"("lines": [{"description": "Survey", "qty": 1, "price": "100", "vat_rate": "20"}])";
  struct json_case {
    const char* name;
    // A piece of JSON that ends in a comma and a space, so it fits in front of client_ref; when it
    // is empty the object is still well formed.
    std::string dates;  // the invoice's date keys
    std::string kept;
  };
  const json_case cases[] = {
      {"no dates", "", "2026-12-18 2027-01-01"},
      {"empty issue date", R"("issue_date": "", )", "2026-12-18 2027-01-01"},
      {"today and +10", R"("issue_date": "today", "due_date": "+10", )", "2026-12-18 2026-12-28"},
      {"a date and the profile's days", R"("issue_date": "2026-12-01", )", "2026-12-01 2026-12-15"},
  };
  for (const json_case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(home() + "/invoice.json",
               "{" + c.dates + R"("client_ref": "Smith & Sons", "cli_addr1": "4 Mill Lane", )" + lines + "}");
    run_result r = run_tool({"issue", "--home", home(), "--svg-only", "--from", home() + "/invoice.json"}, {today});
    EXPECT_EQ(r.status, 0) << r.err;
    // The ledger is not emptied between these cases, so this reads the newest of a growing list.
    // The first two cases expect the same dates, and only the status check above would tell that
    // the second was not issued.
    EXPECT_EQ(last_dates(), c.kept);
  }
  write_file(home() + "/invoice.json",
             R"({"issue_date": "18 Dec", "due_date": "+10", "client_ref": "Smith & Sons", )" + lines + "}");
  run_result refused = run_tool({"issue", "--home", home(), "--svg-only", "--from", home() + "/invoice.json"}, {today});
  EXPECT_EQ(refused.status, 2);
  // The error names the file and the key due_date in place of an option, but the status is 2 and
  // the closing line is the same as for options.
  EXPECT_EQ(refused.err, "qalo-invoice: " + home() +
                             "/invoice.json: due_date: the issue date '18 Dec' is not a calendar date YYYY-MM-DD, so "
                             "'+10' cannot give the due date\n" + try_issue);
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
