/*
 * Runs the list command on a small ledger and compares its whole output in each format, its
 * filters, and its messages for damaged lines and wrong options. The List fixture prepares a
 * ledger of four lines, two of them damaged; tests that need another overwrite the file before
 * they run the tool. The counter is a file of its own, so emptying the ledger does not start the
 * numbers again. CSV and JSON are also read back by csvtool and jq, which must be installed. The
 * last tests do without the fixture, as they need no ledger.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "home_fixture.h"
#include "invoice/invoice.h"

namespace qalo::invoice_tool::testing {
namespace {

// The day the listings are made on: what is overdue depends on it.
const std::string today = "QALO_INVOICE_TODAY=2026-12-20";

class List : public invoice_home {
 protected:
  // An invoice from the tool and one with a tab in its client, as older
  // versions let through (the tool now refuses control bytes), with damaged
  // lines around the second.
  void SetUp() override {
    // GoogleTest calls only the overriding SetUp, so the base's has to be called by hand, and
    // before anything here uses the home.
    invoice_home::SetUp();
    ASSERT_EQ(run_tool(sample_issue()).status, 0);
    qalo::bz::invoice second;
    // This record is written straight to the ledger and not issued, so the counter still stands at
    // one invoice. A test that issues another therefore gets 16672 again, and first has to drop
    // this line.
    second.id = 16672;
    second.issue_date = "2026-12-18";
    second.due_date = "2027-01-17";
    second.client_ref = "Caf\xc3\xa9 Tab\there";
    second.concept = "Boiler repair";
    // Negative amounts, so the listings also cover the minus sign: -50.00 and -10.50 make a total
    // of -60.50.
    second.subtotal = -50;
    second.total_vat = -10.5;
    // Shown as the state \"paid\"; the owed column still gives the full total.
    second.closed = true;
    std::ostringstream text;
    second.to_stream(text);
    std::vector<std::string> lines = lines_of(ledger());
    ASSERT_EQ(lines.size(), 1u);
    write_file(invoice_dir() + "/ledger",
               lines[0] + "\n" + "16672 garbage\n" + text.str() + "\n" + text.str() + " extra\n");
  }
};

TEST_F(List, TableGoesOnPastDamagedLines) {
  // The second argument sets environment variables for the run, here the day the tool takes as
  // today.
  run_result r = run_tool({"list", "--home", home()}, {today});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, invoice_dir() + "/ledger:2: unable to parse\n" + invoice_dir() +
                       "/ledger:4: unexpected text after the record\n");
  // Widths are counted in columns on the screen. The second client is 14 wide: é counts as one
  // although it has two bytes, and the tab is written as a backslash and a t. The heading, 10
  // wide, is therefore followed by 4 blanks of padding and the 2 between columns.
  EXPECT_EQ(r.out,
            "number  issue_date  due_date    client_ref      concept        subtotal  total_vat  vat_rate    total     owed  state\n"
            " 16671  2026-12-18  2027-01-17  Smith & Sons    Boiler repair   1234.56       0.10            1234.66  1234.66  open\n"
            " 16672  2026-12-18  2027-01-17  Caf\xc3\xa9 Tab\\there  Boiler repair    -50.00     -10.50             -60.50   -60.50  paid\n");
}

TEST_F(List, Tsv) {
  // The home comes from the environment this time, with no --home.
  run_result r = run_tool({"list", "--format", "tsv"}, {"QALO_INVOICE_HOME=" + home(), today});
  EXPECT_EQ(r.status, 1);
  // With the tab in the client escaped, each row has exactly ten tabs for its eleven columns. A
  // rate that is not known leaves its cell empty, seen as two tabs in a row.
  EXPECT_EQ(r.out,
            "number\tissue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tvat_rate\ttotal\towed\tstate\n"
            "16671\t2026-12-18\t2027-01-17\tSmith & Sons\tBoiler repair\t1234.56\t0.10\t\t1234.66\t1234.66\topen\n"
            "16672\t2026-12-18\t2027-01-17\tCaf\xc3\xa9 Tab\\there\tBoiler repair\t-50.00\t-10.50\t\t-60.50\t-60.50\tpaid\n");
}

// The rate is kept with the invoice: given, or found exact in the amounts.
TEST_F(List, ShowsTheVatRateKeptWithEachInvoice) {
  std::vector<std::string> lines = lines_of(ledger());
  write_file(invoice_dir() + "/ledger", lines[0] + "\n");
  // The VAT amount gives way to a rate: 17.5% of 10.10 is 1.7675, kept as 1.77. Working back from
  // 1.77 would not give 17.5 exactly, so the row can only show it if the rate itself was kept.
  std::vector<std::string> by_rate = without(with_value(sample_issue(), "--subtotal", "10.10"), "--vat");
  by_rate.insert(by_rate.end(), {"--vat-rate", "17.5", "--svg-only"});
  ASSERT_EQ(run_tool(by_rate).status, 0);
  // No rate is given here, but 20.00 on 100 is exactly 20%, which the tool finds. The sample's
  // 0.10 on 1234.56 fits no such rate, so its cell stays empty.
  std::vector<std::string> exact = with_value(with_value(sample_issue(), "--subtotal", "100"), "--vat", "20.00");
  exact.push_back("--svg-only");
  ASSERT_EQ(run_tool(exact).status, 0);
  run_result r = run_tool({"list", "--home", home(), "--format", "tsv"}, {today});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> rows = lines_of(r.out);
  // The heading and three invoices, so rows[2] is 16672 and rows[3] is 16673.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2], "16672\t2026-12-18\t2027-01-17\tSmith & Sons\tBoiler repair\t10.10\t1.77\t17.5\t11.87\t11.87\topen");
  EXPECT_EQ(rows[3], "16673\t2026-12-18\t2027-01-17\tSmith & Sons\tBoiler repair\t100.00\t20.00\t20\t120.00\t120.00\topen");
}

TEST_F(List, CleanLedgerExitsZero) {
  std::vector<std::string> lines = lines_of(ledger());
  write_file(invoice_dir() + "/ledger", lines[0] + "\n");
  // Needs no fixed day: the status, the empty error output and the number of rows do not depend on
  // it. It also covers the format given with an equals sign.
  run_result r = run_tool({"list", "--home", home(), "--format=tsv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lines_of(r.out).size(), 2u);
}

// Damaged lines and words the tool does not write are told in the order of
// their lines, whatever their kind, before the listing.
TEST_F(List, ProblemsComeInTheOrderOfTheirLines) {
  // Lines as older versions wrote them, without a check word.
  std::vector<std::string> lines = lines_of(without_check_words(ledger()));
  write_file(invoice_dir() + "/ledger",
             lines[0] + " colour=red\n" + lines[1] + "\n" + lines[2] + " shade=dark\n" + lines[3] + "\n");
  const std::string at = invoice_dir() + "/ledger:";
  // The messages must be the same in every format, and both invoices must still be listed after
  // them.
  for (const char* format : {"table", "tsv", "csv", "json"}) {
    run_result r = run_tool({"list", "--home", home(), "--format", format});
    EXPECT_EQ(r.status, 1) << format;
    // A key this version does not know is told once, as the ledger is read.
    EXPECT_EQ(r.err, "qalo-invoice: " + at + "1: a key this version does not know, kept as it is: colour=red\n" + at +
                         "2: unable to parse\n" + at + "4: unexpected text after the record\n")
        << format;
    EXPECT_NE(r.out.find("16671"), std::string::npos) << format;
    EXPECT_NE(r.out.find("16672"), std::string::npos) << format;
  }
}

// Typed values in the table's column order: the number as a JSON number,
// money as exact texts of two decimals and its currency, a rate not kept
// as null, texts as they are (the tab escaped by JSON, not by the table's
// escaping).
TEST_F(List, Json) {
  run_result r = run_tool({"list", "--home", home(), "--format", "json"}, {today});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, invoice_dir() + "/ledger:2: unable to parse\n" + invoice_dir() +
                       "/ledger:4: unexpected text after the record\n");
  // The damaged lines are told on standard error only, so standard output is a complete JSON array
  // even though the status is 1.
  EXPECT_EQ(r.out,
            "[\n"
            "  {\n"
            "    \"number\": 16671,\n"
            "    \"issue_date\": \"2026-12-18\",\n"
            "    \"due_date\": \"2027-01-17\",\n"
            "    \"client_ref\": \"Smith & Sons\",\n"
            "    \"concept\": \"Boiler repair\",\n"
            "    \"subtotal\": \"1234.56\",\n"
            "    \"total_vat\": \"0.10\",\n"
            "    \"vat_rate\": null,\n"
            "    \"total\": \"1234.66\",\n"
            "    \"owed\": \"1234.66\",\n"
            "    \"state\": \"open\",\n"
            "    \"currency\": \"GBP\"\n"
            "  },\n"
            "  {\n"
            "    \"number\": 16672,\n"
            "    \"issue_date\": \"2026-12-18\",\n"
            "    \"due_date\": \"2027-01-17\",\n"
            "    \"client_ref\": \"Caf\xc3\xa9 Tab\\there\",\n"
            "    \"concept\": \"Boiler repair\",\n"
            "    \"subtotal\": \"-50.00\",\n"
            "    \"total_vat\": \"-10.50\",\n"
            "    \"vat_rate\": null,\n"
            "    \"total\": \"-60.50\",\n"
            "    \"owed\": \"-60.50\",\n"
            "    \"state\": \"paid\",\n"
            "    \"currency\": \"GBP\"\n"
            "  }\n"
            "]\n");
}

// RFC 4180: a cell with a comma or a quote quoted, its quotes doubled, lines
// ended by CR LF, texts not escaped as the table escapes them; the real
// csvtool reads back every cell as it was given.
TEST_F(List, Csv) {
  std::vector<std::string> lines = lines_of(ledger());
  write_file(invoice_dir() + "/ledger", lines[0] + "\n");
  // This concept has both characters that force quoting, a comma and quotes.
  std::vector<std::string> quoted = with_value(sample_issue(), "--concept", "Boiler, \"gas\" repair");
  quoted.push_back("--svg-only");
  ASSERT_EQ(run_tool(quoted).status, 0);
  run_result r = run_tool({"list", "--home", home(), "--format", "csv"}, {today});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "number,issue_date,due_date,client_ref,concept,subtotal,total_vat,vat_rate,total,owed,state\r\n"
            "16671,2026-12-18,2027-01-17,Smith & Sons,Boiler repair,1234.56,0.10,,1234.66,1234.66,open\r\n"
            "16672,2026-12-18,2027-01-17,Smith & Sons,\"Boiler, \"\"gas\"\" repair\",1234.56,0.10,,1234.66,1234.66,open\r\n");
  write_file(home() + "/list.csv", r.out);
  // csvtool counts columns from 1: number, concept, subtotal and state.
  run_result read = run_program({"csvtool", "format", "%(1)|%(5)|%(6)|%(11)\n", home() + "/list.csv"});
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out,
            "number|concept|subtotal|state\n"
            "16671|Boiler repair|1234.56|open\n"
            "16672|Boiler, \"gas\" repair|1234.56|open\n");
  run_result width = run_program({"csvtool", "width", home() + "/list.csv"});
  // The comma inside the quoted concept must not split it, which would make that row twelve cells
  // wide.
  EXPECT_EQ(width.out, "11\n");
}

// The tab the table escapes is a byte of its own in CSV.
TEST_F(List, CsvKeepsTextsAsTheyAre) {
  // The filter leaves out 16671 but not the damage: the status is 1 all the same.
  run_result r = run_tool({"list", "--home", home(), "--format", "csv", "--from", "16672"}, {today});
  EXPECT_EQ(r.status, 1);
  write_file(home() + "/list.csv", r.out);
  run_result read = run_program({"csvtool", "format", "%(4)|%(9)\n", home() + "/list.csv"});
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "client_ref|total\nCaf\xc3\xa9 Tab\there|-60.50\n");
}

// The real jq reads the listing: its keys in the table's order, money as
// texts, the number as a number.
TEST_F(List, JsonReadByJq) {
  run_result r = run_tool({"list", "--home", home(), "--format", "json"}, {today});
  write_file(home() + "/list.json", r.out);
  // keys_unsorted gives the keys in the order they were written, where jq's keys would sort them
  // and hide a change of order. The type of each value shows that the number is not quoted and the
  // subtotal is.
  run_result read = run_program(
      {"jq", "-r", ".[] | [(keys_unsorted | join(\",\")), (.number | type), (.subtotal | type), .total, .currency] | "
                   "join(\" \")",
       home() + "/list.json"});
  ASSERT_EQ(read.status, 0) << read.err;
  const std::string keys =
      "number,issue_date,due_date,client_ref,concept,subtotal,total_vat,vat_rate,total,owed,state,currency";
  EXPECT_EQ(read.out, keys + " number string 1234.66 GBP\n" + keys + " number string -60.50 GBP\n");
}

TEST_F(List, JsonOfAnEmptyListingAndOfAVoidNumber) {
  // A ledger that is there but empty is a valid listing of nothing, unlike a missing one, which is
  // an error.
  write_file(invoice_dir() + "/ledger", "");
  run_result empty = run_tool({"list", "--home", home(), "--format=json"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "[]\n");
  std::vector<std::string> by_rate = without(with_value(sample_issue(), "--subtotal", "10.10"), "--vat");
  by_rate.insert(by_rate.end(), {"--vat-rate", "17.5", "--svg-only"});
  // This invoice gets 16672, since the fixture's own took 16671 before the ledger was emptied.
  ASSERT_EQ(run_tool(by_rate).status, 0);
  // check --repair enters a counted number missing from the ledger as void,
  // but not one whose files are in the outbox: 16671's go with its line.
  ASSERT_EQ(run_program({"sh", "-c", "rm " + outbox("invoice__16671_*")}).status, 0);
  // A count of 3 covers 16671 to 16673. Number 16673 was never issued, so the repair has no record
  // for it and enters it as void.
  write_file(invoice_dir() + "/lastiid", "3");
  ASSERT_EQ(run_tool({"check", "--repair", "--home", home()}).status, 0);
  run_result r = run_tool({"list", "--home", home(), "--format", "json", "--from", "16673"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A void number keeps every key, so that a reader finds the same shape in each element; only the
  // number and the state have values.
  EXPECT_EQ(r.out,
            "[\n"
            "  {\n"
            "    \"number\": 16673,\n"
            "    \"issue_date\": null,\n"
            "    \"due_date\": null,\n"
            "    \"client_ref\": null,\n"
            "    \"concept\": null,\n"
            "    \"subtotal\": null,\n"
            "    \"total_vat\": null,\n"
            "    \"vat_rate\": null,\n"
            "    \"total\": null,\n"
            "    \"owed\": null,\n"
            "    \"state\": \"void\",\n"
            "    \"currency\": null\n"
            "  }\n"
            "]\n");
  run_result rated = run_tool({"list", "--home", home(), "--format", "json", "--to", "16672"});
  // A known rate is a JSON number, 17.5 without quotes, while the amounts beside it stay texts.
  EXPECT_NE(rated.out.find("\"total_vat\": \"1.77\",\n    \"vat_rate\": 17.5,\n    \"total\": \"11.87\",\n"),
            std::string::npos)
      << rated.out;
}

TEST_F(List, FiltersByNumberAndClient) {
  struct filter_case {
    std::vector<std::string> filter;
    std::vector<std::string> numbers;
  };
  // Both bounds are inclusive, and a lower bound above the upper one gives an empty listing, not
  // an error. --client looks for a part of the name and minds the case: \"Smith\" finds a client
  // that \"smith\" does not. Filters given together must all hold.
  const filter_case cases[] = {
      {{}, {"16671", "16672"}},
      {{"--from", "16672"}, {"16672"}},
      {{"--to", "16671"}, {"16671"}},
      {{"--from", "16671", "--to", "16671"}, {"16671"}},
      {{"--from", "16673"}, {}},
      {{"--from", "16672", "--to", "16671"}, {}},
      {{"--client", "Smith"}, {"16671"}},
      {{"--client", "Caf\xc3\xa9"}, {"16672"}},
      {{"--client", "smith"}, {}},
      {{"--client", "Sons", "--from", "16672"}, {}},
  };
  for (const filter_case& c : cases) {
    std::vector<std::string> args = {"list", "--home", home(), "--format", "tsv"};
    args.insert(args.end(), c.filter.begin(), c.filter.end());
    run_result r = run_tool(args);
    std::vector<std::string> numbers;
    for (const std::string& line : lines_of(r.out)) numbers.push_back(line.substr(0, line.find('\t')));
    // front() and erase() on an empty vector are undefined behaviour, so the heading must be there
    // before it is checked and dropped.
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), "number");
    numbers.erase(numbers.begin());
    EXPECT_EQ(numbers, c.numbers) << ::testing::PrintToString(c.filter);
  }
}

// A client name in CJK characters takes two columns a character.
TEST_F(List, TableAlignsWideCharacters) {
  write_file(invoice_dir() + "/ledger", "");
  // Four characters of three bytes each: 12 bytes, but 8 columns. The heading is 10 wide, so the
  // name is followed by 2 blanks of padding and the 2 between columns; counting bytes or
  // characters would shift the rest of the row.
  std::vector<std::string> args = with_value(sample_issue(), "--client-ref", "\xe6\x9d\xb1\xe4\xba\xac\xe5\x95\x86\xe4\xba\x8b");
  args.push_back("--svg-only");
  ASSERT_EQ(run_tool(args).status, 0);
  run_result r = run_tool({"list", "--home", home()}, {today});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "number  issue_date  due_date    client_ref  concept        subtotal  total_vat  vat_rate    total     owed  state\n"
            " 16672  2026-12-18  2027-01-17  \xe6\x9d\xb1\xe4\xba\xac\xe5\x95\x86\xe4\xba\x8b    Boiler repair   1234.56       0.10            1234.66  1234.66  open\n");
}

TEST(ListWithoutLedger, NamesTheFile) {
  temp_dir dir;
  // The directory is made but left empty, so that the ledger file itself is what cannot be opened.
  ASSERT_EQ(run_program({"mkdir", dir.path() + "/invoice"}).status, 0);
  run_result r = run_tool({"list", "--home", dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qalo-invoice: " + dir.path() + "/invoice/ledger: No such file or directory\n");
  EXPECT_EQ(r.out, "");
}

TEST(ListUsage, BadBounds) {
  // Each value fails in its own way: the long number has twenty digits and does not fit in 64
  // bits, 2026-02-30 has the right form but is no day, and 2026-1-5 lacks the leading zeros.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--from", "x"}, "qalo-invoice: --from: 'x' is neither an invoice number nor a date YYYY-MM-DD\n"},
      {{"--to", "-1"}, "qalo-invoice: --to: '-1' is neither an invoice number nor a date YYYY-MM-DD\n"},
      {{"--from", ""}, "qalo-invoice: --from: '' is neither an invoice number nor a date YYYY-MM-DD\n"},
      {{"--from", "99999999999999999999"},
       "qalo-invoice: --from: '99999999999999999999' is neither an invoice number nor a date YYYY-MM-DD\n"},
      {{"--to", "2026-02-30"}, "qalo-invoice: --to: '2026-02-30' is neither an invoice number nor a date YYYY-MM-DD\n"},
      {{"--from", "2026-1-5"}, "qalo-invoice: --from: '2026-1-5' is neither an invoice number nor a date YYYY-MM-DD\n"},
  };
  for (const auto& [bounds, err] : cases) {
    // The home \"h\" is never set up. The bounds must be refused before any ledger is opened, or
    // the message would be about a file.
    std::vector<std::string> args = {"list", "--home", "h"};
    args.insert(args.end(), bounds.begin(), bounds.end());
    run_result r = run_tool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, err + "Try 'qalo-invoice list --help'.\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(ListUsage, UnknownFormat) {
  run_result r = run_tool({"list", "--home", "h", "--format", "xml"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "qalo-invoice: unknown format 'xml' (use table, tsv, csv or json)\nTry 'qalo-invoice list --help'.\n");
  // One letter short of json, so a suggestion is added; xml above is close to no format and gets
  // only the list of them.
  run_result near = run_tool({"list", "--home", "h", "--format", "jsn"});
  EXPECT_EQ(near.err,
            "qalo-invoice: unknown format 'jsn' (use table, tsv, csv or json); did you mean 'json'?\n"
            "Try 'qalo-invoice list --help'.\n");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
