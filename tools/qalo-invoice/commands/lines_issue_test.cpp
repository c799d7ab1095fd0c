// Invoices of lines issued through the built tool: by --item options and
// by --from JSON, kept in the ledger and rendered again from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// Reads the whole example through the stream buffer in one step. Nothing here checks that the file
// opened: a missing one gives an empty string, which would go on to the tool as its standard
// input.
std::string joiner_week_json() {
  std::ifstream in(std::string(QALO_DOCS_DIR) + "/examples/joiner-week.json");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The joiner's week of docs/examples/joiner-week.json, as options.
std::vector<std::string> joiner_week_items(const std::string& home) {
  // The order of these options carries meaning: each --item opens a line, and the --qty, --unit,
  // --price, --discount and --vat-rate after it belong to that line until the next --item. The
  // materials line gives no --unit, so the page shows its quantity as a bare 1. The values must
  // stay in step with the JSON example, because a test compares the two ledger lines as texts.
  return {"issue", "--home", home, "--issue-date", "2025-03-14", "--due-date", "2025-04-13", "--tax-point",
          "2025-03-14", "--client-ref", "Mrs J. Hartley", "--addr", "12 Mill Lane", "--town", "Hebden Bridge",
          "--postcode", "HX7 8AB", "--buyer-country", "GB", "--order-ref", "Kitchen skirting", "--note",
          "Thank you for your custom.",
          "--item", "Labour, fitting oak skirting", "--qty", "3", "--unit", "DAY", "--price", "220.00", "--vat-rate", "20",
          "--item", "Oak skirting board", "--qty", "14", "--unit", "MTR", "--price", "12.40", "--vat-rate", "20",
          "--item", "Box of brass screws", "--qty", "1", "--unit", "H87", "--price", "8.99", "--discount", "5",
          "--vat-rate", "20",
          "--item", "Materials: glue, filler, wax", "--qty", "1", "--price", "46.25", "--vat-rate", "20",
          "--item", "Children's car seat", "--qty", "1", "--unit", "H87", "--price", "89.99", "--vat-rate", "5"};
}

// A ledger line without its first word, the number.
std::string after_number(const std::string& line) { return without_check_words(line.substr(line.find(' '))); }

// Splits at line feeds. The line feed that ends the text adds no empty element, so two ledger
// records give exactly two elements, while a blank line in the middle stays as an empty string.
// The discount test splits the text of a page with it too, and there relies on a row and the line
// under it staying neighbours.
std::vector<std::string> ledger_lines(const std::string& ledger) {
  std::vector<std::string> lines;
  std::istringstream in(ledger);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Takes the number from the Pages line that pdfinfo prints. The pattern wants a line feed before
// the word, so it matches only at the start of a line. With no match the result is 0, which fails
// a caller that expects more than one page. The match points into r.out, so r has to live until
// the number is converted.
std::size_t page_count(const std::string& pdf) {
  run_result r = run_program({"pdfinfo", pdf});
  EXPECT_EQ(r.status, 0) << r.err;
  std::smatch match;
  if (!std::regex_search(r.out, match, std::regex("\nPages: +([0-9]+)\n"))) return 0;
  return std::stoul(match[1]);
}

// Text with its runs of blanks and line ends made one blank, so that what
// the layout puts apart reads in order.
std::string words(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

// Adds nothing to invoice_home but the name the tests are grouped under. GoogleTest makes a new
// fixture object for each test, and the tests count on an unused home: the first invoice a test
// issues is 16671 and the second 16672.
class LinesIssue : public invoice_home {};

TEST_F(LinesIssue, JoinerWeekByItemsAndByJsonIsTheSameInvoice) {
  // The order of the two runs fixes their numbers: the invoice from the options is 16671, the one
  // from the JSON 16672. The file names and the ledger positions used below depend on it.
  run_result by_items = run_tool(joiner_week_items(home()));
  ASSERT_EQ(by_items.status, 0) << by_items.err;
  EXPECT_EQ(by_items.err, "");
  run_result by_json = run_tool_with_input({"issue", "--home", home(), "--from", "-"}, joiner_week_json());
  ASSERT_EQ(by_json.status, 0) << by_json.err;
  // The tool prints the number, a tab and the path of the PDF. The file name carries the number
  // and the due date, not the issue date.
  EXPECT_EQ(by_json.out, "16672\t" + outbox("invoice__16672_2025-04-13.pdf") + "\n");

  std::vector<std::string> lines = ledger_lines(ledger());
  ASSERT_EQ(lines.size(), 2u);
  // The numbers differ by design, so they are cut off before the lines are compared. In the text
  // expected below, the VAT is 177.68 + 4.50 = 182.18, written as a floating-point value with 17
  // significant digits, hence 182.18000000000001. The price given as 220.00 is kept as 220. The
  // tags stand in alphabetical order, so a new tag that sorts between two quoted neighbours breaks
  // these matches.
  EXPECT_EQ(after_number(lines[0]), after_number(lines[1]));
  // The record carries the lines' sums and their summary; the lines and
  // details follow as tags.
  EXPECT_NE(lines[0].find(" 978.38 182.18000000000001 1 addr1=12%20Mill%20Lane buyer_country=GB lines=[{"
                          "\"description\":\"Labour,%20fitting%20oak%20skirting\",\"qty\":\"3\",\"unit\":\"DAY\","
                          "\"price\":\"220\",\"vat_rate\":\"20\"},"),
            std::string::npos)
      << lines[0];
  // page_form=2: the screws' discount is on its page.
  EXPECT_NE(lines[0].find(" note=Thank%20you%20for%20your%20custom. order_ref=Kitchen%20skirting out=pdf "
                          "page_form=2 postcode=HX7%208AB "),
            std::string::npos)
      << lines[0];
  // The tax point is kept in the ledger even when it equals the issue date; leaving it out is a
  // matter for the page alone, as the last check of this test shows.
  EXPECT_NE(lines[0].find(" tag= tax_point=2025-03-14 template="), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" town=Hebden%20Bridge"), std::string::npos) << lines[0];

  // With -layout a table row stays on one line of text, its columns set apart by blanks; words()
  // then closes the gaps, so that a row can be looked for as one phrase.
  run_result layout = run_program({"pdftotext", "-layout", outbox("invoice__16671_2025-04-13.pdf"), "-"});
  ASSERT_EQ(layout.status, 0) << layout.err;
  const std::string text = words(layout.out);
  // The screws are 8.99 less 5%, that is 8.5405, shown as 8.54. VAT is worked out on the sum of
  // each rate, not line by line: 660.00 + 173.60 + 8.54 + 46.25 = 888.39, of which 20% is 177.678,
  // shown as 177.68; 5% of 89.99 is 4.4995, shown as 4.50. The totals are then 978.38 + 182.18 =
  // 1,160.56.
  for (const char* shown :
       {"Labour, fitting oak skirting 3 days £220.00 20% £660.00", "Oak skirting board 14 metres £12.40 20% £173.60",
        "Box of brass screws 1 piece £8.99 20% £8.54", "Materials: glue, filler, wax 1 £46.25 20% £46.25",
        "Children's car seat 1 piece £89.99 5% £89.99", "20% £888.39 £177.68", "5% £89.99 £4.50", "£978.38",
        "£182.18", "£1,160.56", "Hebden Bridge HX7 8AB", "Thank you for your custom."}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\nin: " << text;
  }
  // The tax point is the issue date: shown once, as the issue date.
  EXPECT_EQ(text.find("Tax point"), std::string::npos) << text;
}

// A line's discount is on the page, as the e-invoice has it, so the buyer
// can make the line add up: its rate under the unit price it reduces, on
// the row's second line; a line without one keeps its single line.
TEST_F(LinesIssue, ThePageShowsEachLinesDiscountUnderItsUnitPrice) {
  // The amounts cover rounding after a discount: 3 × 12.35 = 37.05 less 10% is 33.345, shown as
  // 33.35, and 1234.50 less 12.5% is 1080.1875, shown as 1,080.19. The middle line has no discount
  // and so stands for the rows of one line.
  run_result issued = run_tool({"issue", "--home", home(), "--issue-date", "2026-12-01", "--due-date", "2026-12-31",
                                "--client-ref", "Mrs J. Hartley", "--addr", "12 Mill Lane", "--addr", "York",
                                "--item", "Shelf", "--qty", "3", "--unit", "H87", "--price", "12.35", "--discount",
                                "10", "--vat-rate", "20", "--item", "Brackets", "--qty", "2", "--unit", "H87",
                                "--price", "4.10", "--vat-rate", "20", "--item", "Oak board", "--qty", "1",
                                "--unit", "MTR", "--price", "1234.50", "--discount", "12.5", "--vat-rate", "20"});
  ASSERT_EQ(issued.status, 0) << issued.err;
  run_result layout = run_program({"pdftotext", "-layout", outbox("invoice__16671_2026-12-31.pdf"), "-"});
  ASSERT_EQ(layout.status, 0) << layout.err;
  const std::vector<std::string> page = ledger_lines(layout.out);
  struct row {
    const char* description;
    const char* first;     // the row's first line, its runs of blanks made one
    const char* price;     // the unit price as shown
    const char* discount;  // the second line, "" for a row of one line
  } rows[] = {
      {"Shelf", "Shelf 3 pieces £12.35 20% £33.35", "£12.35", "less 10%"},
      {"Brackets", "Brackets 2 pieces £4.10 20% £8.20", "£4.10", ""},
      {"Oak board", "Oak board 1 metre £1,234.50 20% £1,080.19", "£1,234.50", "less 12.5%"},
  };
  // Each row is found by the first line of the page that holds its description, so a description
  // must not turn up higher on the page, in the address for instance.
  for (const row& r : rows) {
    SCOPED_TRACE(r.description);
    std::size_t at = 0;
    while (at < page.size() && page[at].find(r.description) == std::string::npos) ++at;
    // The checks below read the line after the row as well, so the row may not be the last line of
    // the text. A failure here leaves the whole test, not just this turn of the loop.
    ASSERT_LT(at + 1, page.size());
    EXPECT_NE(words(page[at]).find(r.first), std::string::npos) << page[at];
    const std::string under = words(page[at + 1]);
    // What follows a row of one line may be blank or the next row, so the only thing asked of it
    // is that it shows no discount.
    if (*r.discount == '\0') {
      EXPECT_EQ(under.find("less"), std::string::npos) << page[at + 1];
      continue;
    }
    // words() turns the indentation into one blank, so an exact match also proves that the second
    // line holds the discount and nothing else.
    EXPECT_EQ(under, std::string(" ") + r.discount) << page[at + 1];
    // Right-aligned with the price it reduces (to a character of the text's
    // columns), before the VAT column.
    const long price_end = static_cast<long>(page[at].find(r.price) + std::string(r.price).size());
    // The ends are byte offsets, made signed so that their difference can be negative. The pound
    // sign takes two bytes in UTF-8, which puts the end of the price one further than its column;
    // the tolerance of 1 has to take that in too.
    const long discount_end = static_cast<long>(page[at + 1].find(r.discount) + std::string(r.discount).size());
    EXPECT_LE(std::labs(discount_end - price_end), 1) << page[at] << "\n" << page[at + 1];
    EXPECT_LT(discount_end, static_cast<long>(page[at].find("20%"))) << page[at] << "\n" << page[at + 1];
  }
}

// An invoice with a discount issued before its page showed discounts (its
// ledger line without page_form) renders as it was issued; one without a
// discount has no page_form and never had a discount to show.
TEST_F(LinesIssue, AnOlderDiscountedInvoiceRendersAsItWasIssued) {
  // Kept apart from the other options so that they can be appended after the invoice's own:
  // --discount has to follow the --item it belongs to.
  const std::vector<std::string> lines = {"--item", "Shelf", "--qty", "3", "--unit", "H87", "--price", "12.35",
                                          "--discount", "10", "--vat-rate", "20"};
  std::vector<std::string> args = {"issue", "--home", home(), "--issue-date", "2026-12-01", "--due-date",
                                   "2026-12-31", "--client-ref", "Mrs J. Hartley", "--svg-only"};
  args.insert(args.end(), lines.begin(), lines.end());
  ASSERT_EQ(run_tool(args).status, 0);
  // The same invoice again with no discount, so that page_form is looked for in two ledger lines
  // that differ in little else.
  ASSERT_EQ(run_tool(without(with_value(args, "--discount", "0"), "--discount")).status, 0);
  std::vector<std::string> ledger_now = ledger_lines(ledger());
  ASSERT_EQ(ledger_now.size(), 2u);
  EXPECT_NE(ledger_now[0].find(" page_form=2 "), std::string::npos) << ledger_now[0];
  EXPECT_EQ(ledger_now[1].find("page_form"), std::string::npos) << ledger_now[1];

  const std::string svg = outbox("invoice__16671_2026-12-31.svg");
  const std::string issued = read_file(svg).value_or("<missing>");
  EXPECT_NE(issued.find(">less 10%<"), std::string::npos);
  // Makes the line look like an older one by taking out page_form. The check words go as well,
  // since the record they were written for has changed. The second invoice's line is written back
  // untouched.
  const std::string old_line = std::regex_replace(without_check_words(ledger_now[0]), std::regex(" page_form=2"), "");
  write_file(invoice_dir() + "/ledger", old_line + "\n" + ledger_now[1] + "\n");
  ASSERT_EQ(run_tool({"render", "--home", home(), "16671"}).status, 0);
  const std::string rendered = read_file(svg).value_or("<missing>");
  EXPECT_EQ(rendered.find("less 10%"), std::string::npos);
  // Only the words of the discount may differ between the two renderings: the element that held
  // them is still there, now empty, so putting \"><\" for \">less 10%<\" in the first must give
  // the second exactly.
  EXPECT_EQ(std::regex_replace(issued, std::regex(">less 10%<"), "><"), rendered);
}

TEST_F(LinesIssue, ManyLinesMakeSeveralPagesAndRenderAgainTheSame) {
  std::string json = R"({"issue_date": "2026-01-05", "due_date": "2026-02-04", "client_ref": "Hartley Joinery",
    "tax_point": "2026-01-02", "lines": [)";
  // Prices run from 1.25 to 120.25, so that no two lines are alike. The comma goes before each
  // line but the first, which keeps the array valid JSON. The quantity is a JSON number and the
  // price a string; the tool takes both.
  for (int i = 1; i <= 120; ++i) {
    json += (i > 1 ? "," : "") + std::string(R"({"description": "Part )") + std::to_string(i) +
            R"(", "qty": 2, "unit": "H87", "price": ")" + std::to_string(i) + R"(.25", "vat_rate": 20})";
  }
  json += "]}";
  write_file(home() + "/many.json", json);
  run_result issued = run_tool({"issue", "--home", home(), "--from", home() + "/many.json"});
  ASSERT_EQ(issued.status, 0) << issued.err;
  const std::string pdf = outbox("invoice__16671_2026-02-04.pdf");
  EXPECT_GT(page_count(pdf), 1u);
  const std::string first = pdf_text(pdf);
  EXPECT_NE(first.find("Part 120"), std::string::npos);
  // Here the tax point, 2 January, is not the issue date, 5 January, so the page has to show it.
  EXPECT_NE(first.find("Tax point: 2026-01-02"), std::string::npos);

  // The PDF is removed first, so that the text read after the render can only come from a file the
  // render wrote.
  ASSERT_TRUE(std::remove(pdf.c_str()) == 0);
  run_result rendered = run_tool({"render", "--home", home(), "16671"});
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  // The texts are compared, not the bytes of the two files.
  EXPECT_EQ(pdf_text(pdf), first);
}

TEST_F(LinesIssue, OldFormFromJsonIsTheOptionsInvoice) {
  run_result by_options = run_tool(sample_issue());
  ASSERT_EQ(by_options.status, 0) << by_options.err;
  // The JSON has to give the same invoice as sample_issue(). It mixes a number for the subtotal
  // with a string for the VAT, and \"0.1\" must end in the ledger as the same amount as the VAT of
  // the options.
  run_result by_json = run_tool_with_input(
      {"issue", "--home", home(), "--from", "-"},
      R"({"issue_date": "2026-12-18", "due_date": "2027-01-17", "client_ref": "Smith & Sons",
          "concept": "Boiler repair", "subtotal": 1234.56, "total_vat": "0.1"})");
  ASSERT_EQ(by_json.status, 0) << by_json.err;
  std::vector<std::string> lines = ledger_lines(ledger());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(after_number(lines[0]), after_number(lines[1]));
  // An invoice of one concept is kept in its own form, not turned into an invoice of a single
  // line.
  EXPECT_EQ(lines[0].find("lines="), std::string::npos);
}

// Each refused invoice: its options, or a JSON file given on standard
// input, and every line it is refused with.
struct refusal {
  const char* name;
  std::vector<std::string> options;
  std::string json;  // with --from -, when not empty
  // Without the closing hint, which the loop adds to each case.
  std::string err;
};

// Every line made here is acceptable by itself, so with 501 of them the limit of 500 is the only
// ground for refusing the invoice.
std::string many_lines_json(int count) {
  std::string json = R"({"issue_date": "2026-01-05", "due_date": "2026-02-04", "client_ref": "C", "lines": [)";
  for (int i = 0; i < count; ++i) json += (i ? "," : "") + std::string(R"({"description": "x", "qty": 1, "price": 1, "vat_rate": 20})");
  return json + "]}";
}

// Ends the error output of each refusal with status 2 in this test program; a failed batch, with
// status 1, does not print it.
const char* const try_help = "Try 'qalo-invoice issue --help'.\n";

TEST_F(LinesIssue, RefusalsSayEveryProblemAndWriteNothing) {
  // The details every invoice needs, complete and valid, so that a case given by options is
  // refused for its own fault alone. Cases given as JSON do not use them.
  const std::vector<std::string> start = {"--issue-date", "2026-01-05", "--due-date", "2026-02-04",
                                          "--client-ref", "C"};
  // Several problems in one invoice must all be told, in a fixed order. With price 0 and no VAT,
  // item 1 has two messages, then item 2 has its own. In the last case the fault inside lines
  // comes before the missing client_ref, though no line of the JSON names that field.
  const std::vector<refusal> cases = {
      {"quantity of five decimals", {"--item", "Labour", "--qty", "1.23456", "--price", "10", "--vat-rate", "20"}, "",
       "qalo-invoice: --item 1: --qty: '1.23456' has more than 4 decimals\n"},
      {"unknown unit", {"--item", "Labour", "--qty", "1", "--unit", "hrs", "--price", "10", "--vat-rate", "20"}, "",
       "qalo-invoice: --item 1: --unit: 'hrs' is not a known unit code (did you mean HUR?)\n"},
      {"line option before any item", {"--qty", "2", "--item", "Labour", "--qty", "1", "--price", "10",
                                        "--vat-rate", "20"}, "",
       "qalo-invoice: --qty: given before any --item\n"},
      {"line option twice", {"--item", "Labour", "--qty", "1", "--qty", "2", "--price", "10", "--vat-rate", "20"}, "",
       "qalo-invoice: --item 1: --qty: given twice\n"},
      {"price 0 and no VAT", {"--item", "Labour", "--qty", "1", "--price", "0", "--item", "Glue", "--qty", "1",
                              "--price", "2"}, "",
       "qalo-invoice: --item 1: --price: '0' is not above 0\n"
       "qalo-invoice: --item 1: give one of vat_rate, zero_rated and exempt\n"
       "qalo-invoice: --item 2: give one of vat_rate, zero_rated and exempt\n"},
      {"VAT totalling 0", {"--item", "Bread", "--qty", "1", "--price", "2", "--zero-rated", "--item", "Rent",
                           "--qty", "1", "--price", "500", "--exempt", "Residential let"}, "",
       "qalo-invoice: the VAT totals 0.00 (every line is zero-rated or exempt), which an invoice cannot carry\n"},
      {"items with a concept", {"--concept", "Work", "--item", "Labour", "--qty", "1", "--price", "10",
                                "--vat-rate", "20"}, "",
       "qalo-invoice: --concept: is only for an invoice without --item\n"},
      {"details of the old form", {"--concept", "Work", "--subtotal", "10", "--vat-rate", "20", "--note", "Thanks"},
       "", "qalo-invoice: --note: is only for an invoice of lines (--item)\n"},
      {"a bad tax point and a long note", {"--tax-point", "2026-02-30", "--note", std::string(501, 'n'), "--item",
                                           "Labour", "--qty", "1", "--price", "10", "--vat-rate", "20"}, "",
       "qalo-invoice: --tax-point: '2026-02-30' is not a calendar date YYYY-MM-DD\n"
       "qalo-invoice: --note: is longer than 500 characters\n"},
      {"501 lines", {}, many_lines_json(501), "qalo-invoice: standard input: has 501 lines, at most 500\n"},
      {"JSON value", {}, R"({"issue_date": "2026-01-05", "due_date": "2026-02-04", "lines": [
          {"description": "x", "qty": "1.23456", "price": 1, "vat_rate": 20}]})",
       "qalo-invoice: standard input: lines[0].qty: '1.23456' has more than 4 decimals\n"
       "qalo-invoice: standard input: client_ref: must be given\n"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"issue", "--home", home()};
    if (c.json.empty()) {
      args.insert(args.end(), start.begin(), start.end());
    } else {
      args.insert(args.end(), {"--from", "-"});
    }
    args.insert(args.end(), c.options.begin(), c.options.end());
    run_result r = c.json.empty() ? run_tool(args) : run_tool_with_input(args, c.json);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err + try_help);
    // All cases share one home, so these checks sit inside the loop: the trace then names the case
    // that wrote a record or used up a number.
    EXPECT_EQ(ledger(), "");
    EXPECT_EQ(counter(), "0");
  }
}

// A key mistyped, or a value of the wrong type, is told as such and not
// again as a field missing: not the one it may stand for, not those given
// beside it, not the due date the profile gives. By --from and as a line
// of a batch alike; a field missing indeed still is told, after.
TEST_F(LinesIssue, AMistypedKeyIsNotToldAsAFieldMissing) {
  // No case below gives a valid due_date, so without payment_days in the profile the missing date
  // could be told as a further problem.
  run_result set = run_tool({"profile", "--home", home(), "set", "payment_days", "30"});
  ASSERT_EQ(set.status, 0) << set.err;
  const std::string line = R"({"description": "Labour", "qty": 1, "price": 10, "vat_rate": 20})";
  const struct {
    const char* name;
    std::string json;
    // Kept without a prefix, because the two ways of giving the invoice introduce the same problem
    // differently: \"standard input\" for issue, the file name and line number for batch.
    std::vector<std::string> problems;
  } cases[] = {
      {"client_ref mistyped", R"({"clent_ref": "Bob", "lines": [)" + line + "]}",
       {"clent_ref: unknown key (did you mean client_ref?)"}},
      {"due_date mistyped", R"({"due_dat": "2027-01-10", "client_ref": "Bob", "lines": [)" + line + "]}",
       {"due_dat: unknown key (did you mean due_date?)"}},
      {"a line's key mistyped",
       R"({"client_ref": "Bob", "lines": [{"descripton": "Labour", "qty": 1, "price": 10, "vat_rate": 20}]})",
       {"lines[0].descripton: unknown key (did you mean description?)"}},
      {"lines mistyped", R"({"client_ref": "Bob", "line": [)" + line + "]}",
       {"line: unknown key (did you mean lines?)"}},
      {"a value of the wrong type",
       R"({"client_ref": ["Bob"], "concept": "Work", "subtotal": "10", "vat_rate": "20"})",
       {"client_ref: must be a string or a number"}},
      {"the old form beside an unknown key",
       R"({"client_ref": "Bob", "concept": "Work", "subtotal": "10", "vat_rate": "20", "fo": "x"})",
       {"fo: unknown key"}},
      {"a field missing indeed", R"({"customer": "Bob", "lines": [)" + line + "]}",
       {"customer: unknown key", "client_ref: must be given"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run_result r = run_tool_with_input({"issue", "--home", home(), "--svg-only", "--from", "-"}, c.json);
    std::string err;
    for (const std::string& problem : c.problems) err += "qalo-invoice: standard input: " + problem + "\n";
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, err + try_help);

    const std::string batch = home() + "/one.jsonl";
    // A batch file holds one invoice on each line, so the JSON of a case must not contain a line
    // break. The file is written anew for each case, which is why the line number is always 1.
    write_file(batch, c.json + "\n");
    r = run_tool({"batch", "--home", home(), "--svg-only", batch});
    err.clear();
    for (const std::string& problem : c.problems) err += batch + ":1: " + problem + "\n";
    // A batch with a failed line ends with status 1 and a summary, where the same invoice given to
    // issue ends with status 2 and the hint.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, err + batch + ": issued 0, failed 1\n");
  }
  // None of the runs, by issue or by batch, may have used up a number.
  EXPECT_EQ(counter(), "0");
}

// Standard input carries a valid invoice, so the options are the only reason to refuse. --svg-only
// draws no message: it chooses the output and says nothing about the invoice.
TEST_F(LinesIssue, FromTakesNoInvoiceOptionBesideIt) {
  run_result r = run_tool_with_input({"issue", "--home", home(), "--from", "-", "--client-ref", "Bob", "--item", "x",
                                      "--svg-only"},
                                     joiner_week_json());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "qalo-invoice: --client-ref: not with --from, which gives the whole invoice\n"
            "qalo-invoice: --item: not with --from, which gives the whole invoice\n" +
                std::string(try_help));
  EXPECT_EQ(ledger(), "");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
