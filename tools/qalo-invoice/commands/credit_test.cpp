// Credit notes issued through the built tool: whole and in part, what is
// refused with nothing written, their ledger lines, pages and e-invoices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "einvoice/en16931_run.h"
#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// Issues invoices, credits them through the built tool, and compares the messages, ledger lines,
// pages and XML that result. CreditNotes prepares a home whose four numbers end at 16674, so a
// test's first credit note is 16675; credit and credit_from run the tool with this fixed day as
// its today, which is also the date a credit note gets when none is given. Refusals are checked by
// taking state() before and after. The last two suites make homes of their own, gather the paths
// of the XML files as they go, and hand them to expect_all_valid at the end. Where files are
// rendered again, their contents are read first and the files removed.
const std::string today = "QALO_INVOICE_TODAY=2026-12-20";
// Closes the refusals with status 2. Those with status 1, which depend on the ledger, do not have
// it.
const std::string usage = "Try 'qalo-invoice credit --help'.\n";

// The lines of invoice 16671 as its ledger line holds them.
const std::string week_lines =
    "lines=[{\"description\":\"Labour\",\"qty\":\"3\",\"unit\":\"DAY\",\"price\":\"220\",\"vat_rate\":\"20\"},"
    "{\"description\":\"Travel\",\"qty\":\"1\",\"unit\":\"C62\",\"price\":\"25\",\"vat_rate\":\"20\"},"
    "{\"description\":\"Books\",\"qty\":\"2\",\"unit\":\"C62\",\"price\":\"10\",\"zero_rated\":true}]";

// Text with its runs of blanks and line ends made one blank.
std::string words(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

std::vector<std::string> ledger_lines(const std::string& ledger) { return lines_of(ledger); }

// The value of a ledger line's tag KEY, "" when it has none.
std::string tag_of(const std::string& line, const std::string& key) {
  // The blank before and the '=' after keep KEY from matching part of another tag: "credits" does
  // not find credits_date. Adding the key's length and 2 steps over both, to the first character
  // of the value.
  std::size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 2;
  // A value ends at the next blank, which works because blanks inside texts are stored as %20. For
  // the last tag find gives npos, and substr then takes the rest of the line.
  return line.substr(at, line.find(' ', at) - at);
}

// A home issuing e-invoices (CII) with, issued on 2026-12-01:
//   16671 Labour 3 days at 220.00 and Travel 25.00 at 20%, Books 2 at 10.00
//         zero-rated: 705.00 net, 137.00 VAT;
//   16672 two lines of 0.03 at 20%: 0.06 net, 0.01 VAT;
//   16673 void;
//   16674 of the one-line form, its VAT 0.10 given as an amount (no
//         e-invoice).
class CreditNotes : public invoice_home {
 protected:
  // The order of the steps fixes the numbers the tests rely on, 16671 to 16674, and the profile
  // must be written before the first invoice so that it is issued with an e-invoice.
  void SetUp() override {
    invoice_home::SetUp();
    write_file(invoice_dir() + "/profile", einvoice_profile_text);
    // 3 x 220 + 25 = 685 at 20% gives the 137.00 of VAT; the books add 20 to the net and nothing
    // to the VAT.
    issue({"--item", "Labour", "--qty", "3", "--unit", "DAY", "--price", "220", "--vat-rate", "20", "--item",
           "Travel", "--qty", "1", "--price", "25", "--vat-rate", "20", "--item", "Books", "--qty", "2", "--price",
           "10", "--zero-rated"});
    // Chosen for its rounding: 0.06 at 20% is 0.012, so 0.01, but 0.03 alone is 0.006, also 0.01.
    // Crediting one part therefore takes back the whole VAT.
    issue({"--item", "Part A", "--qty", "1", "--price", "0.03", "--vat-rate", "20", "--item", "Part B", "--qty", "1",
           "--price", "0.03", "--vat-rate", "20"});
    // Moves the counter on to the third number with no invoice behind it. The repair then records
    // 16673 as void, and the next invoice becomes 16674.
    write_file(invoice_dir() + "/lastiid", "3");
    ASSERT_EQ(run_tool({"check", "--home", home(), "--repair"}).status, 0);
    run_result old = run_tool({"issue", "--home", home(), "--issue-date", "2026-12-01", "--due-date", "2026-12-31",
                               "--client-ref", "Smith & Sons", "--concept", "Boiler repair", "--subtotal", "1234.56",
                               "--vat", "0.1", "--einvoice", "none"});
    ASSERT_EQ(old.status, 0) << old.err;
  }

  // Options of the whole invoice come first and the line options are appended, since --qty and the
  // like belong to the --item before them. The function returns void because ASSERT_EQ needs that.
  void issue(const std::vector<std::string>& lines) {
    std::vector<std::string> args = {"issue",      "--home",     home(),       "--issue-date", "2026-12-01",
                                     "--due-date", "2026-12-31", "--client-ref", "Smith & Sons", "--addr",
                                     "4 Mill Lane", "--addr",    "York",       "--order-ref",  "PO 88"};
    args.insert(args.end(), lines.begin(), lines.end());
    run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Puts the command and the home in front of a test's own arguments, so a test writes only what
  // matters to it.
  run_result credit(std::vector<std::string> args) {
    args.insert(args.begin(), {"credit", "--home", home()});
    return run_tool(args, {today});
  }
  // The same with the lines as JSON on standard input, which "--from -" reads.
  run_result credit_from(std::vector<std::string> args, const std::string& json) {
    args.insert(args.begin(), {"credit", "--home", home(), "--from", "-"});
    return run_tool_with_input(args, json, {today});
  }

  // What a refusal must leave as it was.
  std::string state() const {
    // The counter, the ledger's text and the names in the outbox: enough to show a number taken, a
    // line written or a file made. The contents of the outbox files are not compared.
    run_result listed = run_program({"ls", invoice_dir() + "/outbox"});
    return counter() + "\n" + ledger() + listed.out;
  }
  // A credit note's file carries its issue date, so the fixed today serves unless --issue-date was
  // given.
  std::string pdf(std::uint64_t number, const std::string& date = "2026-12-20") const {
    return outbox("invoice__" + std::to_string(number) + "_" + date + ".pdf");
  }
};

TEST_F(CreditNotes, TwoPartialCreditNotesUseAnInvoiceUpAndAThirdIsRefused) {
  run_result first = credit({"16671", "--reason", "Wrong hourly rate", "--issue-date", "2026-12-10", "--item",
                             "Labour", "--qty", "1", "--unit", "DAY", "--price", "220", "--vat-rate", "20"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // Dated 2026-12-10 by the option, not by today, and the file's name follows.
  EXPECT_EQ(first.out, "16675\t" + pdf(16675, "2026-12-10") + "\n");
  // The rest by a file: two days, the travel and the books.
  run_result second = credit_from({"16671", "--reason", "Job cancelled"},
                                  R"({"lines": [{"description": "Labour", "qty": 2, "unit": "DAY", "price": 220,
                                     "vat_rate": 20}, {"description": "Travel", "qty": 1, "price": 25, "vat_rate": 20},
                                     {"description": "Books", "qty": 2, "price": 10, "zero_rated": true}]})");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "16676\t" + pdf(16676) + "\n");
  // The counter stands at 1 for 16671, so 16676 is 6. The void number counts as well.
  EXPECT_EQ(counter(), "6");

  // Four lines from SetUp, the void one among them, then the two credit notes at 4 and 5.
  std::vector<std::string> lines = ledger_lines(ledger());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(tag_of(lines[4], "lines"),
            "[{\"description\":\"Labour\",\"qty\":\"1\",\"unit\":\"DAY\",\"price\":\"220\",\"vat_rate\":\"20\"}]");
  EXPECT_EQ(tag_of(lines[4], "reason"), "Wrong%20hourly%20rate");
  EXPECT_EQ(tag_of(lines[5], "credits"), "16671");

  // Tried without lines and with a single line of 1.00. Both get the message about the whole
  // invoice, so the second is not told that its line is too large.
  const std::string before = state();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"16671", "--reason", "Again"},
        std::vector<std::string>{"16671", "--reason", "Again", "--item", "Travel", "--qty", "1", "--price", "1",
                                 "--vat-rate", "20"}}) {
    run_result third = credit(args);
    EXPECT_EQ(third.status, 1);
    EXPECT_EQ(third.out, "");
    EXPECT_EQ(third.err, "qalo-invoice: invoice 16671: credited in full already\n");
    EXPECT_EQ(state(), before);
  }
  EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0);
}

TEST_F(CreditNotes, AWholeCreditNoteKeepsTheInvoicesLinesAndNegativeAmounts) {
  // With no --item and no file, the credit note takes what is left of the invoice, which here is
  // the whole of it.
  run_result whole = credit({"16671", "--reason", "Order cancelled"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  std::vector<std::string> lines = ledger_lines(ledger());
  ASSERT_EQ(lines.size(), 5u);
  const std::string& line = lines[4];
  // The record: number, then its texts encoded, the amounts negative.
  EXPECT_EQ(line.rfind("16675 ", 0), 0u) << line;
  // Amounts are stored without trailing zeros: 705.00 credited is written -705.
  EXPECT_NE(line.find(" -705 -137 1 "), std::string::npos) << line;
  // The comparison starts at the amounts and leaves out what the two helpers take away. Address,
  // order reference and lines were not given to credit; they come from the invoice. Quantities and
  // prices in the lines stay positive, and only the totals are negative. The tags stand in
  // alphabetical order, so a new one has to be put in its place here.
  EXPECT_EQ(without_snapshot_tags(without_check_words(line.substr(line.find(" -705 -137 1 ")))),
            " -705 -137 1 addr1=4%20Mill%20Lane addr2=York buyer_country=GB credits=16671 credits_date=2026-12-01 "
            "einvoice=cii einvoice_form=2 " +
                week_lines + " order_ref=PO%2088 out=pdf reason=Order%20cancelled tag=");
  // Its record is the credited invoice's client, dated the credit's day.
  run_result listed = run_tool({"list", "--home", home()});
  EXPECT_NE(listed.out.find("Credit note for invoice 16671"), std::string::npos) << listed.out;
}

TEST_F(CreditNotes, WhatIsLeftOfAPartlyCreditedLineIsCreditedWhole) {
  ASSERT_EQ(credit({"16671", "--reason", "One day", "--item", "Labour", "--qty", "1", "--unit", "DAY", "--price",
                    "220", "--vat-rate", "20"})
                .status,
            0);
  // A price cut on the travel: what is left of it is no quantity of its price.
  ASSERT_EQ(credit({"16671", "--reason", "Cheaper travel", "--item", "Travel", "--qty", "1", "--price", "7.50",
                    "--vat-rate", "20"})
                .status,
            0);
  // Labour has 2 of its 3 days left, 440.00, and travel 25.00 - 7.50 = 17.50.
  run_result rest = credit({"16671", "--reason", "The rest"});
  ASSERT_EQ(rest.status, 0) << rest.err;
  std::vector<std::string> lines = ledger_lines(ledger());
  ASSERT_EQ(lines.size(), 7u);
  // Labour is still a whole number of days at its price, so it keeps 220 and becomes quantity 2.
  // The travel left is not, so it becomes quantity 1 at 17.5. The books were not touched and are
  // copied as they were.
  EXPECT_EQ(tag_of(lines[6], "lines"),
            "[{\"description\":\"Labour\",\"qty\":\"2\",\"unit\":\"DAY\",\"price\":\"220\",\"vat_rate\":\"20\"},"
            "{\"description\":\"Travel\",\"qty\":\"1\",\"unit\":\"C62\",\"price\":\"17.5\",\"vat_rate\":\"20\"},"
            "{\"description\":\"Books\",\"qty\":\"2\",\"unit\":\"C62\",\"price\":\"10\",\"zero_rated\":true}]");
  // 440 + 17.5 + 20 = 477.5 net, and 457.5 at 20% is 91.5 of VAT.
  EXPECT_NE(lines[6].find(" -477.5 -91.5 1 "), std::string::npos) << lines[6];
}

// Status 2 is for what the arguments or the JSON alone show to be wrong, 1 for what only the
// ledger can tell. The text may hold several lines, as several faults are reported at once.
struct refusal {
  std::vector<std::string> args;
  std::string json;  // given on standard input with --from -, when not empty
  int status;
  std::string err;  // without the "qalo-invoice: " of each line
};

TEST_F(CreditNotes, RefusalsWriteNothing) {
  // Earlier credit notes: 16675 of one day's labour of 16671, 16676 of
  // part A of 16672.
  ASSERT_EQ(credit({"16671", "--reason", "One day", "--item", "Labour", "--qty", "1", "--unit", "DAY", "--price",
                    "220", "--vat-rate", "20"})
                .status,
            0);
  // This takes 0.01 of VAT, all that 16672 had, and leaves part B with a net of 0.03 and no VAT,
  // which two cases below need.
  ASSERT_EQ(credit({"16672", "--reason", "Part A", "--item", "Part A", "--qty", "1", "--price", "0.03", "--vat-rate",
                    "20"})
                .status,
            0);
  // Used twice: with --from, where line options are refused whatever their amounts, and alone,
  // where 40.00 is more than the 25.00 charged.
  const std::vector<std::string> travel_40 = {"--item", "Travel", "--qty", "1", "--price", "40", "--vat-rate", "20"};
  auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // A line is matched by its description, letter for letter, and its VAT: 'travel' does not find
  // 'Travel', nor does 5% find 20%. The unit plays no part: the second Labour line at 0.01 gives
  // none and still counts with the 2 days, so 440.00 + 0.01 is over the 440.00 left. Books alone
  // are refused with status 2, because lines with no VAT can be seen to total 0.00 without the
  // ledger.
  const refusal cases[] = {
      // Usage: nothing of the home is read.
      {{}, "", 2, "missing invoice NUMBER\nmissing --reason TEXT\n" + usage},
      {{"16671"}, "", 2, "missing --reason TEXT\n" + usage},
      {{"16671", "--reason", ""}, "", 2, "--reason: must not be empty\n" + usage},
      {{"16671", "--reason", "x", "--issue-date", "2026-12-21"}, "", 2,
       "invoice 16671: 2026-12-21 is after today (2026-12-20)\n" + usage},
      {{"16671", "--reason", "x", "--issue-date", "2026-02-30"}, "", 2,
       "--issue-date \"2026-02-30\" is not a calendar date YYYY-MM-DD\n" + usage},
      {{"16671", "--reason", "x", "--qty", "1"}, "", 2, "--qty: given before any --item\n" + usage},
      {{"16671", "--reason", "Books back", "--item", "Books", "--qty", "1", "--price", "10", "--zero-rated"}, "", 2,
       "the VAT totals 0.00 (every line is zero-rated or exempt), which an invoice cannot carry\n" + usage},
      {with({"16671", "--reason", "x"}, travel_40), R"({"lines": []})", 2,
       "--item: not with --from, which gives the lines\n--qty: not with --from, which gives the lines\n"
       "--price: not with --from, which gives the lines\n--vat-rate: not with --from, which gives the lines\n" +
           usage},
      {{"16671", "--reason", "x"},
       R"({"client_ref": "Smith", "lines": [{"description": "Travel", "qty": 1, "price": 5, "vat_rate": 20}]})", 2,
       "standard input: client_ref: is not for a credit note, which takes only \"lines\"\n" + usage},
      {{"16671", "--reason", "x"}, R"({"note": "no lines"})", 2,
       "standard input: note: is not for a credit note, which takes only \"lines\"\n"
       "standard input: lines: must be given\n" +
           usage},
      // What the ledger holds.
      {{"16699", "--reason", "x"}, "", 1, "invoice 16699: not in the ledger\n"},
      {{"16673", "--reason", "x"}, "", 1, "invoice 16673: void, so there is nothing to credit\n"},
      {{"16675", "--reason", "x"}, "", 1, "invoice 16675: a credit note, not an invoice\n"},
      {{"16671", "--reason", "x", "--issue-date", "2026-11-30"}, "", 1,
       "invoice 16671: 2026-11-30 is before its issue date 2026-12-01\n"},
      {{"16671", "--reason", "x", "--item", "Travel", "--qty", "1", "--price", "10", "--vat-rate", "5"}, "", 1,
       "invoice 16671: no line 'Travel' at 5% VAT\n"},
      {{"16671", "--reason", "x", "--item", "Labour", "--qty", "1", "--price", "10", "--zero-rated", "--item",
        "Travel", "--qty", "1", "--price", "10", "--vat-rate", "20"},
       "", 1, "invoice 16671: no zero-rated line 'Labour'\n"},
      {{"16671", "--reason", "x", "--item", "travel", "--qty", "1", "--price", "10", "--vat-rate", "20"}, "", 1,
       "invoice 16671: no line 'travel' at 20% VAT\n"},
      {with({"16671", "--reason", "x"}, travel_40), "", 1,
       "invoice 16671: line 2 'Travel': 40.00 is more than the 25.00 left of it\n"},
      // Two lines of the credit note against one of the invoice.
      {{"16671", "--reason", "x", "--item", "Labour", "--qty", "2", "--unit", "DAY", "--price", "220", "--vat-rate",
        "20", "--item", "Labour", "--qty", "1", "--price", "0.01", "--vat-rate", "20"},
       "", 1, "invoice 16671: line 1 'Labour': 440.01 is more than the 440.00 left of it\n"},
      {{"16671", "--reason", "x"},
       R"({"lines": [{"description": "Labour", "qty": 3, "unit": "DAY", "price": 220, "vat_rate": 20}]})", 1,
       "invoice 16671: line 1 'Labour': 660.00 is more than the 440.00 left of it\n"},
      // Part B's 0.03 is the last of 20%, and part A took back all the VAT.
      {{"16672", "--reason", "x", "--item", "Part B", "--qty", "1", "--price", "0.03", "--vat-rate", "20"}, "", 1,
       "invoice 16672: the VAT left of it is 0.00, which a credit note cannot carry\n"},
      {{"16672", "--reason", "x"}, "", 1,
       "invoice 16672: the VAT left of it is 0.00, which a credit note cannot carry\n"},
      {{"16674", "--reason", "x"}, "", 1,
       "invoice 16674: its VAT 0.10 is not a rate of its subtotal 1234.56, so its line cannot be credited\n"},
  };
  // Taken after the two credit notes above and compared after each case, so a case that writes
  // something is the one that fails first.
  const std::string before = state();
  for (const refusal& r : cases) {
    std::string shown;
    for (const std::string& arg : r.args) shown += arg + " ";
    SCOPED_TRACE(shown + r.json);
    run_result result = r.json.empty() ? credit(r.args) : credit_from(r.args, r.json);
    EXPECT_EQ(result.status, r.status);
    EXPECT_EQ(result.out, "");
    std::string err;
    // Puts back the prefix the table leaves out. It goes on each line of a refusal but not on the
    // "Try" line, which the tool prints bare.
    for (const std::string& line : lines_of(r.err)) {
      err += (line.rfind("Try ", 0) == 0 ? "" : "qalo-invoice: ") + line + "\n";
    }
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(state(), before);
  }
}

TEST_F(CreditNotes, TheirPagesSayWhatTheyCreditAndRenderAgainTheSame) {
  // Two kinds of output are wanted: a PDF with CII for part of the invoice, then an SVG alone with
  // UBL beside it for the rest.
  ASSERT_EQ(credit({"16671", "--reason", "Wrong hourly rate", "--item", "Labour", "--qty", "1", "--unit", "DAY",
                    "--price", "220", "--vat-rate", "20"})
                .status,
            0);
  ASSERT_EQ(credit({"16671", "--reason", "Job cancelled", "--svg-only", "--einvoice", "ubl"}).status, 0);

  // The texts in reading order, and the amounts beside their labels as laid out.
  const std::string text = words(pdf_text(pdf(16675)));
  run_result layout = run_program({"pdftotext", "-layout", pdf(16675), "-"});
  ASSERT_EQ(layout.status, 0) << layout.err;
  const std::string laid_out = words(layout.out);
  for (const char* shown : {"CREDIT NOTE", "Credits invoice 16671 of 2026-12-01: Wrong hourly rate",
                            "Nothing to pay: set against invoice 16671, or refunded where it is paid already"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\nin: " << text;
  }
  for (const char* shown : {"Credit note number 16675", "Issue date 2026-12-20", "Labour 1 day £220.00 20% £220.00",
                            "Total excluding VAT £220.00", "VAT £44.00", "Total including VAT £264.00"}) {
    EXPECT_NE(laid_out.find(shown), std::string::npos) << shown << "\nin: " << laid_out;
  }
  // Nothing asks for money: no due date, account or reference to pay with,
  // and no amount below zero.
  for (const char* absent : {"INVOICE", "Due date", "2026-12-31", "IBAN", "Payment reference", "-£", "- £"}) {
    // The search minds capitals: "INVOICE" as a heading must be gone, while "Credits invoice"
    // stays.
    EXPECT_EQ(laid_out.find(absent), std::string::npos) << absent << "\nin: " << laid_out;
  }
  const std::string svg = read_file(outbox("invoice__16676_2026-12-20.svg")).value_or("");
  // The angle brackets make each text match a whole element. The sentence about the invoice is
  // broken over two lines on the page, so it is looked for in two pieces. The sums are 440 + 25 +
  // 20 = 485 net, 465 at 20% = 93 of VAT, and 578 together.
  for (const char* shown : {">CREDIT NOTE<", ">Credits invoice 16671 of<", ">2026-12-01: Job cancelled<", ">£440.00<",
                            ">£25.00<", ">£20.00<", ">£485.00<", ">£93.00<", ">£578.00<"}) {
    EXPECT_NE(svg.find(shown), std::string::npos) << shown;
  }

  // render makes the very same files from the ledger line alone: the
  // SVGs and XML byte for byte, the PDF's text and attached CII (its
  // dates are the converter's own).
  const std::vector<std::string> files = {
      outbox("invoice__16675_2026-12-20.svg"), outbox("invoice__16675_2026-12-20.xml"), pdf(16675),
      outbox("invoice__16676_2026-12-20.svg"), outbox("invoice__16676_2026-12-20.xml")};
  // Takes the CII out of the PDF and returns its text. Each call writes to the same file, so the
  // content is read at once. EXPECT_EQ is used because ASSERT_EQ cannot stand in a function that
  // returns a value.
  auto attached = [&]() {
    const std::string to = home() + "/attached.xml";
    run_result detached = run_program({"pdfdetach", "-savefile", "factur-x.xml", "-o", to, pdf(16675)});
    EXPECT_EQ(detached.status, 0) << detached.err;
    return read_file(to).value_or("<missing>");
  };
  // Filled in the order of files, so that made[i] and files[i] belong together below. Only the PDF
  // is reduced to its text and attachment; the others are kept whole.
  std::vector<std::string> made;
  for (const std::string& file : files) {
    made.push_back(file == pdf(16675) ? pdf_text(file) + attached() : read_file(file).value_or("<missing>"));
  }
  // Index 1 is the XML beside the same PDF, so the copy inside must equal it byte for byte.
  EXPECT_EQ(attached(), made[1]);
  // Without this the comparison below could pass on the old files even if render wrote nothing.
  for (const std::string& file : files) ASSERT_EQ(std::remove(file.c_str()), 0) << file;
  run_result rendered = run_tool({"render", "--home", home(), "16675", "16676"});
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string now =
        files[i] == pdf(16675) ? pdf_text(files[i]) + attached() : read_file(files[i]).value_or("<missing>");
    EXPECT_EQ(now, made[i]) << files[i];
  }
  EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0);
}

TEST_F(CreditNotes, PaidRefusesACreditNote) {
  ASSERT_EQ(credit({"16671", "--reason", "Cancelled"}).status, 0);
  run_result r = run_tool({"paid", "16675", "--home", home()}, {today});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qalo-invoice: invoice 16675: a credit note of invoice 16671, so nothing is owed of it\n");
  // The file has not been made at all, which is stricter than finding it unchanged.
  EXPECT_EQ(read_file(invoice_dir() + "/payments"), std::nullopt);
  // The guide to credit notes quotes it as it is, its lines joined.
  std::string guide = read_file(std::string(QALO_DOCS_DIR) + "/credit-notes.md").value_or("");
  // The quotation may be broken over lines in the guide, and a line end would then stop the search
  // from finding it.
  std::replace(guide.begin(), guide.end(), '\n', ' ');
  const std::string prefix = "qalo-invoice: ";
  // Drops the 14 characters of the prefix and the line end, leaving the message as the guide
  // quotes it. Changing the wording in the tool therefore means changing the guide too.
  const std::string refusal = r.err.substr(prefix.size(), r.err.size() - prefix.size() - 1);
  EXPECT_NE(guide.find("`paid` refuses a credit note (`" + refusal + "`)"), std::string::npos) << refusal;
}

// Credit notes' e-invoices through the standard's own rules: CII beside the
// PDF and inside it, and UBL, of a part and of the rest.
class CreditNotesValid : public en16931_run {};

TEST_F(CreditNotesValid, TheirEinvoicesPassTheStandardsRules) {
  temp_dir dir;
  const std::string home = dir.path() + "/home";
  ASSERT_EQ(run_tool({"init", home}).status, 0);
  write_file(home + "/invoice/profile", std::string(einvoice_profile_text) + "payment_terms = 30 days, by <due date>\n");
  // One line each of 20% with a discount, 5% and exempt, so the credit notes between them meet
  // three treatments of VAT in the XML.
  run_result issued = run_tool(
      {"issue", "--home", home, "--issue-date", "2026-12-01", "--due-date", "2026-12-31", "--client-ref",
       "Hollin Foods plc", "--addr", "4 Mill Lane", "--town", "York", "--postcode", "YO1 7HH", "--buyer-ref", "CC-4410",
       "--item", "Labour", "--qty", "3", "--unit", "DAY", "--price", "220", "--discount", "5", "--vat-rate", "20",
       "--item", "Car seat", "--qty", "1", "--unit", "H87", "--price", "89.99", "--vat-rate", "5", "--item",
       "Exam fees", "--qty", "1", "--price", "150", "--exempt", "Exempt: examination services"});
  ASSERT_EQ(issued.status, 0) << issued.err;
  std::vector<std::string> cii, ubl;
  // Issues one credit note against this test's home and files its XML under the right syntax. The
  // list a path goes into matters, since the two lists are passed to the validation as separate
  // arguments.
  auto credit = [&](std::vector<std::string> args, const std::string& syntax) {
    args.insert(args.begin(), {"credit", "--home", home, "--einvoice", syntax});
    run_result r = run_tool(args, {today});
    ASSERT_EQ(r.status, 0) << r.err;
    // Standard output is the number, a tab, the path and a line end. The path starts one past the
    // tab, and its length is the whole less the tab's position and 2: for "16672\t/x.pdf\n" that
    // is 13 - 5 - 2 = 6.
    const std::string pdf = r.out.substr(r.out.find('\t') + 1, r.out.size() - r.out.find('\t') - 2);
    const std::string xml = pdf.substr(0, pdf.size() - 4) + ".xml";
    (syntax == "cii" ? cii : ubl).push_back(xml);
    // The name is made from how many files are listed so far. Each credit note adds two, so the
    // three come out as 1, 3 and 5 and none overwrites another.
    const std::string attached = dir.path() + "/" + std::to_string(cii.size() + ubl.size()) + ".attached.xml";
    run_result detached = run_program({"pdfdetach", "-savefile", "factur-x.xml", "-o", attached, pdf});
    ASSERT_EQ(detached.status, 0) << detached.err;
    // What is inside the PDF is CII even when the file beside it is UBL, so it goes to the CII
    // list either way.
    cii.push_back(attached);
  };
  credit({"16671", "--reason", "Car seat returned", "--item", "Car seat", "--qty", "1", "--unit", "H87", "--price",
          "89.99", "--vat-rate", "5"},
         "cii");
  // The '&' and the angle brackets in the reason must be escaped in XML. The discount is repeated
  // because the line credits a day on the invoice's own terms.
  credit({"16671", "--reason", "A day & the exam <withdrawn>", "--issue-date", "2026-12-05", "--item", "Labour",
          "--qty", "1", "--unit", "DAY", "--price", "220", "--discount", "5", "--vat-rate", "20", "--item",
          "Exam fees", "--qty", "1", "--price", "150", "--exempt", "Exempt: examination services"},
         "ubl");
  // The car seat and the exam fees are gone by now, so only the remaining labour is left for this
  // one to take.
  credit({"16671", "--reason", "The rest"}, "cii");
  expect_all_valid(cii, ubl, warnings::fail);
}

// One credit note of a sequence: its line options (none: all that is left)
// and what it comes to, its net and VAT as list shows them, or its refusal.
struct credit_step {
  // Empty lines mean that no line option is passed, which asks for the rest. Net and VAT are
  // written without a sign, and the test adds the minus that list shows. Either these two or
  // refused is filled in.
  std::vector<std::string> lines;
  std::string net, vat;
  std::string refused{};  // the message, without "qalo-invoice: "
};

// The VAT is left empty where the sequence ends in a refusal: the invoice is then not taken back
// whole, and the total is not compared.
struct credit_sequence {
  const char* name;
  std::vector<std::string> invoice;  // its line options
  std::string vat;                   // the invoice's VAT
  std::vector<credit_step> credits;
};

// The unit is fixed, so that an invoice line and the credit of it differ in nothing but the
// quantity.
std::vector<std::string> item(const std::string& description, const std::string& qty, const std::string& price,
                              const std::string& rate) {
  return {"--item", description, "--qty", qty, "--unit", "H87", "--price", price, "--vat-rate", rate};
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// "-12.04" or "4.01" in pence.
std::int64_t pence_of(const std::string& text) {
  // The sign is taken off first and put back at the end. Otherwise "-0.05" would lose it, since
  // "-0" reads as 0.
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = text.substr(negative ? 1 : 0);
  const std::size_t point = digits.find('.');
  // Needs a point and exactly two decimals, as the amounts here have: "4.01" gives 4 x 100 + 1 =
  // 401, but "4.1" would give 401 as well.
  const std::int64_t pence = std::stoll(digits.substr(0, point)) * 100 + std::stoll(digits.substr(point + 1));
  return negative ? -pence : pence;
}

// The cells of list's row of `number`.
std::vector<std::string> listed_row(const std::string& home, std::uint64_t number) {
  run_result listed = run_tool({"list", "--home", home, "--format", "tsv"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  for (const std::string& row : lines_of(listed.out)) {
    // The tab after the number makes it match the whole first cell, not the beginning of a longer
    // number.
    if (row.rfind(std::to_string(number) + "\t", 0) == 0) return tab_cells(row);
  }
  ADD_FAILURE() << "no row of " << number << " in\n" << listed.out;
  // Eleven empty cells, because callers read up to index 10. The failure is already recorded, and
  // the test can go on without reading past the end.
  return std::vector<std::string>(11);
}

// Credit notes that together take back an invoice take back exactly its
// VAT: the one that takes the last of a rate takes the VAT left of it, not
// the rate of its own net, so the rest of an invoice can always be credited.
// Their pages and e-invoices say so, CII and UBL pass the standard's rules,
// and render makes them again as they were.
class CreditNotesTakeBackTheVat : public en16931_run {};

TEST_F(CreditNotesTakeBackTheVat, TheLastOfARateTakesTheVatLeftOfIt) {
  // The prices are picked so that VAT on the parts rounds differently from VAT on the whole: two
  // shelves carry 4.01, but one alone 2.006, so 2.01.
  const auto shelf = [](const char* qty) { return item("Shelf", qty, "10.03", "20"); };
  const auto hinge = [](const char* qty) { return item("Hinge", qty, "1.10", "5"); };
  const auto part = [](const char* qty) { return item("Part", qty, "0.03", "20"); };
  const std::vector<std::string> books = {"--item", "Books", "--qty", "1", "--price", "7", "--zero-rated"};
  // In "two lines, then the rest" the first credit takes 2.01 + 0.06 = 2.07. The rest then takes
  // 4.01 - 2.01 = 2.00 and 0.11 - 0.06 = 0.05, so 2.05, not another 2.07. What is left is reckoned
  // for each rate by itself: in the next sequence 20% runs out with 2.00 while 5% still rounds to
  // 0.06, and only the last credit takes 0.05.
  const std::vector<credit_sequence> cases = {
      // 20.06 at 20% is 4.01 of VAT; 10.03 at 20% is 2.006, so 2.01.
      {"one shelf, then the other", shelf("2"), "4.01", {{shelf("1"), "10.03", "2.01"}, {shelf("1"), "10.03", "2.00"}}},
      {"one shelf, then the rest", shelf("2"), "4.01", {{shelf("1"), "10.03", "2.01"}, {{}, "10.03", "2.00"}}},
      {"three partial credits", shelf("3"), "6.02",
       {{shelf("1"), "10.03", "2.01"}, {shelf("1"), "10.03", "2.01"}, {shelf("1"), "10.03", "2.00"}}},
      // 2.20 at 5% is 0.11 and 1.10 at 5% is 0.055, so 0.06; the rest of
      // both rates, and the books, take what is left.
      {"two lines, then the rest without lines", joined({shelf("2"), hinge("2"), books}), "4.12",
       {{joined({shelf("1"), hinge("1")}), "11.13", "2.07"}, {{}, "18.13", "2.05"}}},
      // The last of 20% with some of 5%, then the last of 5%.
      {"the rates run out one at a time", joined({shelf("2"), hinge("2")}), "4.12",
       {{shelf("1"), "10.03", "2.01"}, {joined({shelf("1"), hinge("1")}), "11.13", "2.06"}, {{}, "1.10", "0.05"}}},
      // 0.06 at 20% is 0.01 of VAT, which crediting 0.03 takes back.
      {"no VAT left to carry", part("2"), "",
       {{part("1"), "0.03", "0.01"},
        {{}, "", "", "invoice 16671: the VAT left of it is 0.00, which a credit note cannot carry"}}},
      // 0.15 at 20% is 0.03; four credits of 0.03 take 0.01 each.
      {"more VAT taken than charged", part("5"), "",
       {{part("1"), "0.03", "0.01"}, {part("1"), "0.03", "0.01"}, {part("1"), "0.03", "0.01"},
        {part("1"), "0.03", "0.01"},
        {{}, "", "", "invoice 16671: its credit notes took 0.01 more VAT at 20% than it charged, so the rest of it "
                     "at that rate cannot be credited"}}},
  };
  temp_dir dir;
  // Gathered over all the sequences and checked together after the loop.
  std::vector<std::string> cii, ubl;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const credit_sequence& sequence = cases[c];
    SCOPED_TRACE(sequence.name);
    // A home for each sequence starts the numbers afresh, so the invoice is always 16671 and its
    // credits follow from 16672.
    const std::string home = dir.path() + "/home" + std::to_string(c);
    ASSERT_EQ(run_tool({"init", home}).status, 0);
    write_file(home + "/invoice/profile", einvoice_profile_text);
    std::vector<std::string> issue = {"issue",        "--home",      home,         "--issue-date", "2026-12-01",
                                      "--due-date",   "2026-12-31",  "--client-ref", "Smith & Sons", "--addr",
                                      "4 Mill Lane", "--addr",       "York"};
    issue.insert(issue.end(), sequence.invoice.begin(), sequence.invoice.end());
    run_result issued = run_tool(issue);
    ASSERT_EQ(issued.status, 0) << issued.err;

    std::int64_t vat_credited = 0;
    bool all_issued = true;
    std::vector<std::pair<std::string, std::string>> made;  // each XML and its content
    for (std::size_t k = 0; k < sequence.credits.size(); ++k) {
      const credit_step& step = sequence.credits[k];
      SCOPED_TRACE("credit " + std::to_string(k + 1));
      // Alternating by position gives the sequences with two or more issued credits both syntaxes,
      // and puts the last credit of a rate through each of them.
      const std::string syntax = k % 2 == 0 ? "cii" : "ubl";
      std::vector<std::string> args = {"credit", "--home", home, "16671", "--reason", "Returned", "--einvoice", syntax};
      args.insert(args.end(), step.lines.begin(), step.lines.end());
      const std::string before = read_file(home + "/invoice/ledger").value_or("");
      run_result r = run_tool(args, {today});
      // A refused step must leave the ledger as it was and adds nothing to made. Refusals stand
      // last in their sequences, so the numbers worked out from k stay right for the steps before
      // them.
      if (!step.refused.empty()) {
        all_issued = false;
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "qalo-invoice: " + step.refused + "\n");
        EXPECT_EQ(read_file(home + "/invoice/ledger").value_or(""), before);
        continue;
      }
      ASSERT_EQ(r.status, 0) << r.err;
      const std::uint64_t number = 16672 + k;
      const std::vector<std::string> row = listed_row(home, number);
      // Cell 5 is the net and 6 the VAT, negative because this row is a credit note.
      EXPECT_EQ(row[5], "-" + step.net);
      EXPECT_EQ(row[6], "-" + step.vat);
      vat_credited += pence_of(step.vat);
      const std::string pdf = r.out.substr(r.out.find('\t') + 1, r.out.size() - r.out.find('\t') - 2);
      run_result layout = run_program({"pdftotext", "-layout", pdf, "-"});
      // words() brings the label and its amount one blank apart, and the blank on either side
      // keeps the match to that label and the full amount.
      EXPECT_NE(words(layout.out).find(" VAT £" + step.vat + " "), std::string::npos) << layout.out;
      const std::string xml = pdf.substr(0, pdf.size() - 4) + ".xml";
      // The content is kept now, since the file is removed before render is tried.
      made.emplace_back(xml, read_file(xml).value_or("<missing>"));
      (syntax == "cii" ? cii : ubl).push_back(xml);
      const std::string attached = xml + ".attached.xml";
      ASSERT_EQ(run_program({"pdfdetach", "-savefile", "factur-x.xml", "-o", attached, pdf}).status, 0);
      cii.push_back(attached);
    }
    if (all_issued) {
      // Added up in whole pence, so no rounding of the test's own can hide or make up a difference
      // of 0.01.
      EXPECT_EQ(vat_credited, pence_of(sequence.vat)) << "the credit notes' VAT is the invoice's";
      const std::vector<std::string> invoice = listed_row(home, 16671);
      EXPECT_EQ(invoice[6], sequence.vat);
      // The invoice's own row must show it settled by its credit notes, with nothing left over
      // from rounding.
      EXPECT_EQ(invoice[9], "0.00");
      EXPECT_EQ(invoice[10], "credited");
    }
    // Made again from their ledger lines alone, as they were.
    std::vector<std::string> again = {"render", "--home", home};
    // Counts over what was issued, not over the steps, so a refused credit note is not asked for.
    // The XML is removed here so that render has to write it anew.
    for (std::size_t k = 0; k < made.size(); ++k) {
      ASSERT_EQ(std::remove(made[k].first.c_str()), 0);
      again.push_back(std::to_string(16672 + k));
    }
    ASSERT_EQ(run_tool(again).status, 0);
    for (const auto& [xml, content] : made) EXPECT_EQ(read_file(xml).value_or("<missing>"), content) << xml;
    EXPECT_EQ(run_tool({"check", "--home", home}).status, 0);
  }
  // The pages have shown the VAT that was left; this shows that the standard's rules accept it
  // too, though it may differ by 0.01 from the rate of the credit note's own net.
  expect_all_valid(cii, ubl, warnings::fail);
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
