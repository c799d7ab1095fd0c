/*
 * Checks the bookkeeping export by issuing invoices, payments, credit notes and refunds in a
 * temporary home, exporting them, and handing the journal to hledger and ledger. The table-driven
 * test compares the balances both programs report with a hand-worked expectation and, for hledger,
 * with the tool's own `owed` output. The other tests pin the exact text of the journal and CSV,
 * the account names taken from the profile, and the errors that stop an export. State passes
 * between steps through files in the home: the ledger, the counter, the payments and the journal,
 * so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "home_fixture.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/books_journal.h"

// The books of a home, read by the real plain-text accounting programs.
namespace qalo::invoice_tool::testing {
namespace {

// Pins the tool's idea of today, so a run without --date, such as the `unpaid` in the table below,
// does not depend on the machine's clock. The issue, payment and refund dates used here are on or
// before it; a new case should keep to that.
const std::string today = "QALO_INVOICE_TODAY=2026-12-20";

// Input for Books::issue(), with amounts as command-line text. It hides the tool's own type of the
// same name inside this namespace, which is why credit_note_line() has to write
// `invoice_tool::issued_invoice`.
struct issued_invoice {
  std::string client;
  std::string date;
  std::string subtotal;
};

// A credit note's ledger line as the tool writes one: its record's amounts
// the negatives of what it credits.
std::string credit_note_line(std::uint64_t number, std::uint64_t credits, const std::string& client, double subtotal,
                             double vat) {
  invoice_tool::issued_invoice entry;
  entry.record.id = number;
  entry.record.issue_date = "2026-12-15";
  entry.record.due_date = "2026-12-15";
  entry.record.client_ref = client;
  entry.record.concept = "Credit note for invoice " + std::to_string(credits);
  // Callers pass positive amounts and the signs are turned here: 50 and 10 are recorded as -50 and
  // -10, which takes 60.00 off what the client owes.
  entry.record.subtotal = -subtotal;
  entry.record.total_vat = -vat;
  entry.record.closed = true;
  entry.file_tag = "";
  entry.out = render_mode::svg_only;
  entry.credit.number = credits;
  entry.credit.date = "2026-12-03";
  entry.credit.reason = "Wrong rate";
  return entry_line(entry);
}

// Fixture whose helpers share one home and one journal file. Commands go through run(), ledger
// lines the tool is not asked to write go in through append_ledger(), and exported() leaves its
// output where hledger and ledger then read it.
class Books : public invoice_home {
 protected:
  run_result run(std::vector<std::string> args) {
    // The option goes right after the subcommand, so {"paid", "16671"} becomes {"paid", "--home",
    // home, "16671"}. `args` must therefore hold at least the subcommand.
    args.insert(args.begin() + 1, {"--home", home()});
    return run_tool(args, {today});
  }
  // Issues each invoice at 20% VAT, numbered from 16671.
  void issue(const std::vector<issued_invoice>& invoices) {
    // Numbers follow the order of the vector: the third invoice is 16673, and the tests refer to
    // it by that number. The ASSERT ends only this helper, not the test that called it.
    for (const issued_invoice& i : invoices) {
      run_result r = run({"issue", "--issue-date", i.date, "--due-date", "2027-01-31", "--client-ref", i.client,
                          "--concept", "Work", "--subtotal", i.subtotal, "--vat-rate", "20", "--addr", "1 Road",
                          "--einvoice", "none", "--svg-only"});
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  // Appends ledger lines as a later run would have, and brings the counter
  // up to `counter`.
  void append_ledger(const std::string& lines, int counter) {
    // The file is rewritten whole from its present content plus `lines`, so each added line must
    // bring its own newline.
    write_file(invoice_dir() + "/ledger", ledger() + lines);
    write_file(invoice_dir() + "/lastiid", std::to_string(counter));
  }
  std::string journal_path() const { return home() + "/books.journal"; }
  // The export in `format`, written to the journal file.
  std::string exported(const std::string& format) {
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and cannot stand in
    // a function returning a string. Each call replaces the journal file, even for csv, so read
    // one format's balances before exporting the next.
    run_result r = run({"export", "--format", format});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    write_file(journal_path(), r.out);
    return r.out;
  }
  // What hledger's balance says each client's receivable holds.
  std::map<std::string, std::string> hledger_receivables() {
    // hledger's own check comes first, so a journal it rejects is reported as such and not only as
    // a wrong balance.
    run_result check = run_program({"hledger", "-f", journal_path(), "check"});
    EXPECT_EQ(check.status, 0) << check.err;
    // Its CSV: a header, then "ACCOUNT","AMOUNT" a line.
    run_result balance = run_program(
        {"hledger", "-f", journal_path(), "balance", "--flat", "--no-total", "--empty", "-O", "csv", "^Assets:Receivable:"});
    EXPECT_EQ(balance.status, 0) << balance.err;
    std::map<std::string, std::string> owed;
    std::vector<std::string> rows = lines_of(balance.out);
    EXPECT_FALSE(rows.empty());
    // Starts at 1 to pass over the header row.
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const std::string& row = rows[i];
      // Splits at the quote-comma-quote between the two fields, so a comma inside a name or an
      // amount does no harm. For "A","0" the row has 7 characters and the split is at 2: the
      // account is substr(1, 1) = A and the amount substr(5, 1) = 0. Doubled quotes are not
      // undone, so client names in the table should hold none.
      const std::size_t split = row.find("\",\"");
      EXPECT_TRUE(row.size() > 4 && row.front() == '"' && row.back() == '"' && split != std::string::npos) << row;
      // The EXPECT above does not stop the loop, and the position arithmetic below would be
      // meaningless with npos.
      if (split == std::string::npos) continue;
      owed[row.substr(1, split - 1)] = row.substr(split + 3, row.size() - split - 4);
    }
    return owed;
  }
};

// Each home: its invoices, then credit notes and void lines written as the
// tool writes them, then payments and reversals made by the tool; and what
// each client owes after all of it.
struct books_case {
  // Also becomes the test's name suffix, so it must be unique and made of letters, digits and
  // underscores only.
  const char* name;
  std::vector<issued_invoice> invoices;
  std::vector<std::string> later_lines;        // in the ledger after the invoices
  // Run in order through Books::run(), so they leave out --home. Later ones may name a payment or
  // refund number that an earlier one created.
  std::vector<std::vector<std::string>> runs;  // paid, unpaid, credit, refund and unrefund
  // Amounts as hledger prints them, pound sign included, but a plain "0" for an account that
  // balances to nothing.
  std::map<std::string, std::string> owed;     // by receivable account
};

// With 20% VAT, Smith & Sons in the second case owe 120 + 240 - 60 credited - 120 - 100 paid =
// 80.00, and Jones Ltd's 20.00 is reversed, leaving 60.00. In the third, 120 - 120 - 60 + 20 + 5 -
// 5 gives -40.00; payments and refunds share one numbering, so the two refunds are 3 and 4. The
// pound sign is a separate literal before a digit because a hex escape would swallow the digits
// after it; a minus sign ends the escape by itself.
const books_case books_cases[] = {
    {"empty", {}, {}, {}, {}},
    {"credited_paid_reversed",
     {{"Smith & Sons", "2026-12-01", "100"}, {"Jones Ltd", "2026-12-02", "50"}, {"Smith & Sons", "2026-12-03", "200"}},
     {credit_note_line(16674, 16673, "Smith & Sons", 50, 10), entry_line(void_entry(16675, "not completed"))},
     {{"paid", "16671", "--date", "2026-12-04"},
      {"paid", "16672", "--amount", "20", "--date", "2026-12-05"},
      {"unpaid", "16672", "--payment", "2"},
      {"paid", "16673", "--amount", "100", "--ref", "BACS; 7", "--date", "2026-12-16"}},
     {{"Assets:Receivable:Jones Ltd", "\xC2\xA3" "60.00"}, {"Assets:Receivable:Smith & Sons", "\xC2\xA3" "80.00"}}},
    // A credit note of an invoice paid leaves it due back, less what was
    // refunded: the receivable below 0.
    {"paid_credited_refunded",
     {{"Smith & Sons", "2026-12-01", "100"}, {"Jones Ltd", "2026-12-02", "50"}},
     {},
     {{"paid", "16671", "--date", "2026-12-04"},
      {"paid", "16672", "--date", "2026-12-05"},
      {"credit", "16671", "--reason", "Half", "--item", "Work", "--qty", "1", "--price", "50", "--vat-rate", "20",
       "--issue-date", "2026-12-15", "--svg-only"},
      {"refund", "16673", "--amount", "20", "--date", "2026-12-16"},
      {"refund", "16673", "--amount", "5", "--date", "2026-12-16"},
      {"unrefund", "16673", "--refund", "4", "--date", "2026-12-17"}},
     {{"Assets:Receivable:Jones Ltd", "0"}, {"Assets:Receivable:Smith & Sons", "\xC2\xA3-40.00"}}},
    // hledger shows an account whose postings add up to nothing as 0.
    {"awkward_names",
     {{"Hale: Fenwick;  Co", "2026-12-01", "10.10"}, {"  ", "2026-12-01", "1"}},
     {},
     {{"paid", "16672", "--date", "2026-12-02"}},
     {{"Assets:Receivable:Hale- Fenwick- Co", "\xC2\xA3" "12.12"}, {"Assets:Receivable:unnamed", "0"}}},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures in
// place of the struct's raw bytes.
void PrintTo(const books_case& c, std::ostream* out) { *out << c.name; }

// Adds the parameter through WithParamInterface because Books is already a test fixture;
// TestWithParam would bring in a second Test base. Books itself stays usable with TEST_F.
class BooksOf : public Books, public ::testing::WithParamInterface<books_case> {};

TEST_P(BooksOf, HledgerAndLedgerBalanceEachClientAtWhatIsOwed) {
  const books_case& c = GetParam();
  issue(c.invoices);
  std::string lines;
  for (const std::string& line : c.later_lines) lines += line;
  // The counter ends at the number of the last line: three invoices and two later lines give 16670
  // + 5 = 16675, the void entry's number. This has to happen before the runs, which may refer to
  // the added lines.
  if (!lines.empty()) append_ledger(lines, 16670 + static_cast<int>(c.invoices.size() + c.later_lines.size()));
  for (const std::vector<std::string>& args : c.runs) {
    run_result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  exported("hledger");
  // Read before the ledger export further down overwrites the journal file.
  const std::map<std::string, std::string> receivables = hledger_receivables();
  EXPECT_EQ(receivables, c.owed);

  // What the books say each client owes is what the tool says.
  run_result owed = run({"owed", "--format", "json"});
  ASSERT_EQ(owed.status, 0) << owed.err;
  std::map<std::string, std::string> told;
  for (const nlohmann::json& row : nlohmann::json::parse(owed.out)) {
    if (row["client"].is_null()) continue;  // the totals
    // The client's name goes through the same client_account() mapping as the books, so "Hale:
    // Fenwick;  Co" is looked up as "Hale- Fenwick- Co". The JSON total carries no pound sign, so
    // one is put in front.
    told[client_account("Assets:Receivable", row["client"].get<std::string>())] =
        "\xC2\xA3" + row["total"].get<std::string>();
  }
  std::map<std::string, std::string> owing = receivables;
  // `owed` is expected to give no row for a client whose balance is nothing, so those accounts are
  // dropped before comparing. erase() returns the next iterator, which keeps the loop valid.
  // Balances below zero stay.
  for (auto it = owing.begin(); it != owing.end();) it = it->second == "0" ? owing.erase(it) : std::next(it);
  EXPECT_EQ(owing, told);

  // ledger reads the same books, and balances them the same way.
  exported("ledger");
  // The custom format puts a tab between account and amount, since account names contain spaces.
  // --empty again keeps the accounts at 0 that the table expects.
  run_result balance =
      run_program({"ledger", "-f", journal_path(), "--flat", "--no-total", "balance", "--balance-format",
                   "%(account)\t%(display_total)\n", "--empty", "^Assets:Receivable:"});
  EXPECT_EQ(balance.status, 0) << balance.err;
  std::map<std::string, std::string> ledger_owed;
  for (const std::string& line : lines_of(balance.out)) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) ledger_owed[line.substr(0, tab)] = line.substr(tab + 1);
  }
  EXPECT_EQ(ledger_owed, c.owed);
}

INSTANTIATE_TEST_SUITE_P(Homes, BooksOf, ::testing::ValuesIn(books_cases),
                         [](const ::testing::TestParamInfo<books_case>& info) { return std::string(info.param.name); });

// Pins the whole output. Documents come first in ledger order and payments follow, so the credit
// note of 15 December stands before the payment of the 4th. The amounts of each transaction add up
// to zero: 120.00 - 100.00 - 20.00 for the first invoice.
TEST_F(Books, WritesEachDocumentAndPaymentAsATransaction) {
  issue({{"Smith & Sons", "2026-12-01", "100"}, {"Jones Ltd", "2026-12-02", "0.50"}});
  append_ledger(credit_note_line(16673, 16671, "Smith & Sons", 20, 4), 16673);
  ASSERT_EQ(run({"paid", "16671", "--amount", "60", "--ref", "BACS 1", "--date", "2026-12-04"}).status, 0);
  ASSERT_EQ(run({"unpaid", "16671", "--payment", "1", "--date", "2026-12-05"}).status, 0);
  EXPECT_EQ(exported("hledger"),
            "decimal-mark .\n"
            "commodity \xC2\xA3" "1,000.00\n"
            "\n"
            "2026-12-01 * (16671) Smith & Sons | invoice 16671\n"
            "    Assets:Receivable:Smith & Sons  \xC2\xA3" "120.00\n"
            "    Income:Sales  \xC2\xA3-100.00\n"
            "    Liabilities:VAT  \xC2\xA3-20.00\n"
            "\n"
            "2026-12-02 * (16672) Jones Ltd | invoice 16672\n"
            "    Assets:Receivable:Jones Ltd  \xC2\xA3" "0.60\n"
            "    Income:Sales  \xC2\xA3-0.50\n"
            "    Liabilities:VAT  \xC2\xA3-0.10\n"
            "\n"
            "2026-12-15 * (16673) Smith & Sons | credit note 16673 for invoice 16671\n"
            "    Assets:Receivable:Smith & Sons  \xC2\xA3-24.00\n"
            "    Income:Sales  \xC2\xA3" "20.00\n"
            "    Liabilities:VAT  \xC2\xA3" "4.00\n"
            "\n"
            "2026-12-04 * (1) Smith & Sons | payment 1 of invoice 16671\n"
            "    ; reference: BACS 1\n"
            "    Assets:Bank  \xC2\xA3" "60.00\n"
            "    Assets:Receivable:Smith & Sons  \xC2\xA3-60.00\n"
            "\n"
            "2026-12-05 * (2) Smith & Sons | reversal 2 of payment 1 of invoice 16671\n"
            "    Assets:Bank  \xC2\xA3-60.00\n"
            "    Assets:Receivable:Smith & Sons  \xC2\xA3" "60.00\n"
            "\n");
  // The same events as CSV: lines end in CRLF, amounts have no pound sign, documents leave
  // `received` empty and payments leave net, VAT and total empty. A reversal shows as a negative
  // receipt.
  EXPECT_EQ(exported("csv"),
            "date,document,number,invoice,client,net,vat,total,received,reference\r\n"
            "2026-12-01,invoice,16671,16671,Smith & Sons,100.00,20.00,120.00,,\r\n"
            "2026-12-02,invoice,16672,16672,Jones Ltd,0.50,0.10,0.60,,\r\n"
            "2026-12-15,credit note,16673,16671,Smith & Sons,-20.00,-4.00,-24.00,,\r\n"
            "2026-12-04,payment,1,16671,Smith & Sons,,,,60.00,BACS 1\r\n"
            "2026-12-05,reversal,2,16671,Smith & Sons,,,,-60.00,\r\n");
}

// `paid` and `refund` without --amount settle the full sum, here 120.00 and the credit note's
// 20.00 + 4.00 = 24.00. Payment, refund and reversal take 1, 2 and 3 from one sequence, which is
// why `unrefund` names refund 2.
TEST_F(Books, WritesEachRefundAndItsReversalAsATransaction) {
  issue({{"Smith & Sons", "2026-12-01", "100"}});
  ASSERT_EQ(run({"paid", "16671", "--date", "2026-12-04"}).status, 0);
  ASSERT_EQ(run({"credit", "16671", "--reason", "Wrong rate", "--item", "Work", "--qty", "1", "--price", "20",
                 "--vat-rate", "20", "--issue-date", "2026-12-15", "--svg-only"})
                .status,
            0);
  ASSERT_EQ(run({"refund", "16672", "--ref", "BACS 2", "--date", "2026-12-16"}).status, 0);
  ASSERT_EQ(run({"unrefund", "16672", "--refund", "2", "--date", "2026-12-17"}).status, 0);
  const std::string journal = exported("hledger");
  // Compares only from the refund on. Were the date absent, find() would give npos and substr()
  // would throw, failing the test.
  EXPECT_EQ(journal.substr(journal.find("2026-12-16")),
            "2026-12-16 * (2) Smith & Sons | refund 2 of credit note 16672 for invoice 16671\n"
            "    ; reference: BACS 2\n"
            "    Assets:Bank  \xC2\xA3-24.00\n"
            "    Assets:Receivable:Smith & Sons  \xC2\xA3" "24.00\n"
            "\n"
            "2026-12-17 * (3) Smith & Sons | refund-reversal 3 of refund 2 of credit note 16672 for invoice 16671\n"
            "    Assets:Bank  \xC2\xA3" "24.00\n"
            "    Assets:Receivable:Smith & Sons  \xC2\xA3-24.00\n"
            "\n");
  const std::string csv = exported("csv");
  EXPECT_EQ(csv.substr(csv.find("2026-12-04")),
            "2026-12-04,payment,1,16671,Smith & Sons,,,,120.00,\r\n"
            "2026-12-16,refund,2,16671,Smith & Sons,,,,-24.00,BACS 2\r\n"
            "2026-12-17,refund reversal,3,16671,Smith & Sons,,,,24.00,\r\n");
}

TEST_F(Books, TheProfileNamesTheAccounts) {
  issue({{"Smith & Sons", "2026-12-01", "100"}});
  // Only the first element spells out std::pair; the list's element type is deduced from it and
  // the other braces convert to it.
  for (const auto& [key, value] : {std::pair{"books_receivable", "Assets:Debtors"}, {"books_sales", "Revenue:Work"},
                                   {"books_vat", "Liabilities:HMRC:VAT"}}) {
    run_result r = run({"profile", "set", key, value});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The client's name is still added beneath the receivable account set in the profile. Unlike the
  // hledger form, this one has no decimal-mark line and puts a comma between client and
  // description.
  EXPECT_EQ(exported("ledger"),
            "commodity \xC2\xA3" "1,000.00\n"
            "\n"
            "2026-12-01 * (16671) Smith & Sons, invoice 16671\n"
            "    Assets:Debtors:Smith & Sons  \xC2\xA3" "120.00\n"
            "    Revenue:Work  \xC2\xA3-100.00\n"
            "    Liabilities:HMRC:VAT  \xC2\xA3-20.00\n"
            "\n");
  // Two blanks in a row end an account name in these journal formats, so such a name would be cut
  // short when read back.
  run_result refused = run({"profile", "set", "books_bank", "Assets:  Bank"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "qalo-invoice: books_bank: 'Assets:  Bank' is not an account name (parts separated by ':', none empty, no "
            "two blanks in a row, no tab or ';')\n");
}

// Books are written whole or not at all.
TEST_F(Books, RefusesWhatCannotGoIntoTheBooksAndWritesNothing) {
  issue({{"Smith & Sons", "2026-12-01", "100"}});
  ASSERT_EQ(run({"paid", "16671", "--date", "2026-12-02"}).status, 0);
  const std::string ledger_path = invoice_dir() + "/ledger";
  const std::string payments_path = invoice_dir() + "/payments";
  append_ledger("not a ledger line\n", 16671);
  write_file(payments_path, read_file(payments_path).value_or("") +
                                "payment id=2 invoice=16699 date=2026-12-03 amount=5.00\npayment nonsense\n");
  run_result r = run({"export"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "qalo-invoice: " + ledger_path + ":2: unable to parse\n" +
                       "qalo-invoice: " + payments_path + ":3: unknown key: nonsense\n" +
                       "qalo-invoice: " + payments_path + ": invoice 16699 is in no ledger line, but payments name it\n");

  // The home still holds the broken lines, yet only the format is complained of, with status 2 for
  // wrong usage where faulty data gives 1.
  run_result usage = run({"export", "--format", "beancount"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err,
            "qalo-invoice: unknown format 'beancount' (use hledger, ledger or csv)\n"
            "Try 'qalo-invoice export --help'.\n");
}

// What check calls a fault of the lines keeps them from the books, told in
// check's words: a journal of them reads, but overstates what is owed.
TEST_F(Books, RefusesWhatCheckCallsAFaultOfTheLines) {
  issue({{"Smith & Sons", "2026-12-01", "100"}, {"Jones Ltd", "2026-12-02", "50"}});
  const std::string whole = ledger();
  const std::string first = lines_of(whole).at(0);
  // Renumbered, so without its check word, as an older version wrote it.
  const std::string third = "16673" + without_check_words(first.substr(first.find(' ')));
  const std::string ledger_path = invoice_dir() + "/ledger";
  const std::string payments_path = invoice_dir() + "/payments";
  // Each case gives the full content of the three files and the message expected, without the
  // program's prefix, since `check` prints the same words on its standard output. The cut line
  // keeps " profile=" (9 characters) plus three of its value and has no newline. The overpaid
  // invoice totals 50.00 + 10.00 = 60.00 against 70.00 paid.
  const struct {
    const char* what;
    std::string ledger;
    const char* counter;
    std::string payments;
    std::string err;
  } cases[] = {
      {"a number on two lines", whole + first + "\n", "2", "", "number 16671 is on ledger lines 1, 3"},
      {"a key given twice", whole + third + " out=pdf\n", "3", "",
       ledger_path + ":3: key given twice: out=pdf (the first is read)"},
      {"a last line cut off", whole + third.substr(0, third.find(" profile=") + 12), "2", "",
       ledger_path + ":3: its last line was cut off by a run stopped while writing it, before its number was given out"},
      {"more paid than the total", whole, "2", "payment id=1 invoice=16672 date=2026-12-03 amount=70.00\n",
       payments_path + ": invoice 16672: 70.00 paid is more than its total 60.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All three files are rewritten for each case, an empty payments text included, so no fault
    // carries over into the next.
    write_file(ledger_path, c.ledger);
    write_file(invoice_dir() + "/lastiid", c.counter);
    write_file(payments_path, c.payments);
    for (const char* format : {"hledger", "csv"}) {
      run_result r = run({"export", "--format", format});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "qalo-invoice: " + c.err + "\n");
    }
    run_result check = run({"check"});
    // Ties the two commands together: rewording a fault in only one of them fails here.
    EXPECT_NE(check.out.find(c.err + "\n"), std::string::npos) << check.out;
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
