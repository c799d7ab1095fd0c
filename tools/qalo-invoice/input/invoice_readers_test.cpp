/*
 * Checks the JSON, JSON Lines and table readers against one another and against exact messages.
 * The first test reads one five-line invoice through every form and compares whole requests, so a
 * form that loses or alters a text differs from the JSON reading. The tests built on case tables
 * compare full lists of messages, which fixes their wording, their number and their order. The
 * others cover the one-line form, the numbering of lines in a file and the grouping of rows by
 * key. The sample invoice comes from the documentation directory, so editing that example can
 * break the first test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "qalo-invoice/input/invoice_json.h"
#include "qalo-invoice/input/invoice_rows.h"
#include "qalo-invoice/input/line_totals.h"

namespace qalo::invoice_tool {
namespace {

// A file that cannot be opened gives an empty text, not an error. The test's first assertion then
// stops it, as an empty text is not valid JSON.
std::string example() {
  std::ifstream in(std::string(QALO_DOCS_DIR) + "/examples/joiner-week.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The joiner's week as a grouped table, `sep` between cells; the invoice's
// own texts on its first row only, or on every row.
std::string joiner_table(char sep, bool repeated) {
  // Column 0 is the key, columns 1 to 10 are the invoice's own texts and columns 11 to 16 belong
  // to the line. The bounds in the loop below depend on this order.
  const std::vector<std::vector<std::string>> rows = {
      {"invoice", "issue_date", "due_date", "tax_point", "client_ref", "cli_addr1", "town", "postcode", "buyer_country",
       "order_ref", "note", "description", "qty", "unit", "price", "discount", "vat_rate"},
      {"W11", "2025-03-14", "2025-04-13", "2025-03-14", "Mrs J. Hartley", "12 Mill Lane", "Hebden Bridge", "HX7 8AB", "GB",
       "Kitchen skirting", "Thank you for your custom.", "Labour, fitting oak skirting", "3", "DAY", "220.00", "", "20"},
      {"W11", "", "", "", "", "", "", "", "", "", "", "Oak skirting board", "14", "MTR", "12.40", "", "20"},
      {"W11", "", "", "", "", "", "", "", "", "", "", "Box of brass screws", "1", "H87", "8.99", "5", "20"},
      {"W11", "", "", "", "", "", "", "", "", "", "", "Materials: glue, filler, wax", "1", "", "46.25", "", "20"},
      {"W11", "", "", "", "", "", "", "", "", "", "", "Children's car seat", "1", "H87", "89.99", "", "5"},
  };
  std::string text;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      // The header (row 0) and the first invoice row (row 1) stay as they are. On later rows,
      // columns 1 to 10 are copied from row 1, since a repeated value must be the same to be
      // accepted.
      const std::string& cell = repeated && r > 1 && c > 0 && c < 11 ? rows[1][c] : rows[r][c];
      if (c > 0) text += sep;
      // Only commas call for quoting here, as in "Labour, fitting oak skirting". No cell holds a
      // double quote or a line break, so nothing needs escaping; a new cell that does would need
      // more than this.
      text += sep == ',' && cell.find(',') != std::string::npos ? "\"" + cell + "\"" : cell;
    }
    // The two forms end their rows differently, so both line endings are read.
    text += sep == ',' ? "\r\n" : "\n";
  }
  return text;
}

TEST(InvoiceReaders, TheJoinersWeekReadsTheSameFromEachForm) {
  const json_read json = read_invoice_json(example());
  // ASSERT rather than EXPECT: the code below indexes into the request, which is of no use after a
  // problem.
  ASSERT_EQ(json.problems, std::vector<line_problem>{});
  const invoice_request& request = json.request;
  EXPECT_EQ(request.fields.at("client_ref"), "Mrs J. Hartley");
  EXPECT_EQ(request.fields.size(), 10u);
  ASSERT_EQ(request.lines.size(), 5u);
  EXPECT_EQ(request.lines[1].unit_price, 124000);  // 12.40 written as a JSON number
  EXPECT_EQ(request.lines[0].quantity, 30000);     // 3 as a JSON integer

  priced_result priced = price_invoice(request.lines);
  EXPECT_TRUE(priced.problems.empty());
  // Net: 3 x 220.00 = 660.00, 14 x 12.40 = 173.60, 8.99 less 5% = 8.54, then 46.25 and 89.99,
  // together 978.38. VAT: 20% of 888.39 is 177.68 and 5% of 89.99 is 4.50, together 182.18.
  EXPECT_EQ(priced.invoice.net_pence, 97838);
  EXPECT_EQ(priced.invoice.vat_pence, 18218);
  EXPECT_EQ(priced.invoice.total_pence, 116056);
  EXPECT_EQ(concept_summary(request.lines), "Labour, fitting oak skirting (and 4 more lines)");

  std::string one_line = example();
  for (char& c : one_line) {
    // JSON Lines wants the object on one line. A JSON string cannot hold a raw newline, so only
    // space between tokens changes.
    if (c == '\n') c = ' ';
  }
  // The leading newline makes an empty first line, which must be skipped without a problem or a
  // request.
  const json_lines_read lines = read_invoice_json_lines("week.jsonl", "\n" + one_line + "\n" + one_line + "\n");
  EXPECT_EQ(lines.problems, std::vector<std::string>{});
  EXPECT_EQ(lines.requests, (std::vector<invoice_request>{request, request}));

  for (bool repeated : {false, true}) {
    for (const table_read& table : {read_tsv(joiner_table('\t', repeated)), read_csv(joiner_table(',', repeated))}) {
      const rows_read rows = read_invoice_rows("week", table);
      EXPECT_EQ(rows.problems, std::vector<std::string>{});
      ASSERT_EQ(rows.invoices.size(), 1u);
      EXPECT_EQ(rows.invoices[0].key, "W11");
      EXPECT_EQ(rows.invoices[0].rows, (std::vector<std::size_t>{2, 3, 4, 5, 6}));
      EXPECT_EQ(rows.invoices[0].request, request);
    }
  }
}

struct json_case {
  const char* name;
  const char* text;
  std::vector<std::string> messages;
};

TEST(InvoiceJson, RefusesWithThePath) {
  // A field refused for its type, or for a misspelt key, is not told again as missing: the "qtty"
  // case expects nothing about qty. In the number case 1e2 is refused although it equals 100,
  // because the written text is what is read, while 17.50 passes and adds no message. Column 12 in
  // the first case is the '}' just after the '['.
  const json_case cases[] = {
      {"not JSON", R"({"lines": [}")",
       {"in.json: is not valid JSON: line 1, column 12: syntax error while parsing value - unexpected '}'; expected "
        "'[', '{', or a literal"}},
      {"a key twice", R"({"lines": [{"qty": "1", "qty": "2"}]})", {"in.json: lines[0].qty: given twice"}},
      {"not an object", R"(["lines"])", {"in.json: must be an object"}},
      {"lines not an array", R"({"lines": {}})", {"in.json: lines: must be an array of objects"}},
      {"a line not an object", R"({"lines": [{"description": "a", "qty": 1, "price": 1, "vat_rate": 20}, 3]})",
       {"in.json: lines[1]: must be an object"}},
      {"unknown keys, nearest named",
       R"({"clent_ref": "x", "line": [], "lines": [{"description": "a", "qtty": 1, "price": 1, "vat_rate": 20}]})",
       {"in.json: clent_ref: unknown key (did you mean client_ref?)", "in.json: line: unknown key (did you mean lines?)",
        "in.json: lines[0].qtty: unknown key (did you mean qty?)"}},
      {"numbers as written, not through a double",
       R"({"lines": [{"description": "a", "qty": 1.23456, "price": 1e2, "vat_rate": 17.50, "discount": 2.505}]})",
       {"in.json: lines[0].qty: '1.23456' has more than 4 decimals",
        "in.json: lines[0].price: '1e2' is not a decimal number",
        "in.json: lines[0].discount: '2.505' has more than 2 decimals"}},
      {"wrong types", R"({"note": null, "lines": [{"description": true, "zero_rated": "true", "qty": 1, "price": 1}]})",
       {"in.json: note: must be a string or a number", "in.json: lines[0].description: must be a string or a number",
        "in.json: lines[0].zero_rated: must be true or false"}},
      {"old-form keys beside lines",
       R"({"subtotal": "10", "lines": [{"description": "a", "qty": 1, "price": 1, "exempt": "Education"}]})",
       {"in.json: subtotal: is only for an invoice without lines"}},
      {"the old form, faulty",
       R"({"concept": "", "subtotal": "12,5", "vat_rate": "20", "total_vat": "2"})",
       {"in.json: concept: must not be empty", "in.json: subtotal: '12,5' is not a decimal number",
        "in.json: give either total_vat or vat_rate, not both"}},
  };
  for (const json_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> messages;
    // The loop binds to a member of the returned temporary, which keeps the whole result alive.
    // Going through a function that returns a reference would not, before C++23.
    for (const line_problem& p : read_invoice_json(c.text).problems) messages.push_back(json_message("in.json", p));
    EXPECT_EQ(messages, c.messages);
  }
}

TEST(InvoiceJson, TheOldFormIsOneLine) {
  const json_read read = read_invoice_json(R"({"client_ref": "ACME", "concept": "Support", "subtotal": 100, "total_vat": "1.77"})");
  ASSERT_EQ(read.problems, std::vector<line_problem>{});
  invoice_amounts amounts;
  // The JSON number 100 is in pounds, hence 10000 pence.
  amounts.subtotal_pence = 10000;
  amounts.vat_pence = 177;
  amounts.rate_basis_points = rate_of(10000, 177);
  // The expected line is built by one_line() too, so this checks what the reader passes to it, not
  // its arithmetic.
  EXPECT_EQ(read.request.lines, std::vector<invoice_line>{one_line("Support", amounts)});
  // concept, subtotal and total_vat are used up in making the line; only the invoice's own texts
  // stay in the fields.
  EXPECT_EQ(read.request.fields, (std::map<std::string, std::string>{{"client_ref", "ACME"}}));
}

TEST(InvoiceJsonLines, ProblemsNameTheFilesLine) {
  const json_lines_read read = read_invoice_json_lines(
      "week.jsonl", "{\"concept\": \"a\", \"subtotal\": \"1\", \"vat_rate\": \"20\"}\n\n{\"lines\": []}\n[\n");
  // The object with an empty "lines" array counts as read: this reader does not refuse an invoice
  // for having no lines.
  EXPECT_EQ(read.requests.size(), 2u);
  EXPECT_EQ(read.problems, (std::vector<std::string>{"week.jsonl:4: is not valid JSON: line 1, column 2: syntax error "
                                                     "while parsing value - unexpected end of input; expected '[', '{', "
                                                     "or a literal"}));
}

struct rows_case {
  const char* name;
  const char* text;  // tab-separated
  std::vector<std::string> messages;
};

TEST(InvoiceRows, RefusesWithTheRowAndInvoice) {
  const rows_case cases[] = {
      {"empty", "", {"f.tsv: no header line"}},
      {"header faults",
       "invoice\tdescripton\tqty\tqty\tsubtotal\n",
       {"f.tsv:1: unknown column 'descripton' (did you mean description?)", "f.tsv:1: column 'qty' given twice",
        "f.tsv:1: column 'subtotal' is only for files without an 'invoice' column", "f.tsv:1: missing column 'description'",
        "f.tsv:1: missing column 'price'"}},
      {"line columns without an invoice column", "concept\tsubtotal\tvat_rate\tqty\n",
       {"f.tsv:1: column 'qty' is only for files with an 'invoice' column"}},
      {"rows' faults",
       "invoice\tclient_ref\tdescription\tqty\tprice\tvat_rate\n"
       "A7\tBob\tLabour\t1\t10\t20\n"
       "A7\tRob\tNails\t1\t0\t20\n"
       "\tBob\tLabour\t1\t10\t20\n"
       "A8\tBob\tLabour\t1\n"
       "A9\tBob\tLabour\t1\t10\tHRS\n",
       {"line 3 of invoice A7 in f.tsv: client_ref: 'Rob' differs from 'Bob' on line 2", "f.tsv:4: invoice: must not be empty",
        "f.tsv:5: 4 cells where the header has 6", "line 3 of invoice A7 in f.tsv: price: '0' is not above 0",
        "line 6 of invoice A9 in f.tsv: vat_rate: 'HRS' is not a decimal number"}},
      {"the old form's faults", "client_ref\tconcept\tsubtotal\ttotal_vat\nBob\tWork\t12,5\t1\nBob\t\t1\t\n",
       {"f.tsv:2: subtotal: '12,5' is not a decimal number", "f.tsv:3: concept: must be given",
        "f.tsv:3: missing total_vat or vat_rate"}},
  };
  for (const rows_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_invoice_rows("f.tsv", read_tsv(c.text)).problems, c.messages);
  }
  EXPECT_EQ(read_invoice_rows("f.csv", read_csv("a,\"b\n")).problems,
            std::vector<std::string>{"f.csv:1: a quoted cell is not closed by the end of the file"});
}

TEST(InvoiceRows, KeysInFirstSeenOrderAndOldRowsAsOneLine) {
  const rows_read grouped = read_invoice_rows(
      "f.tsv", read_tsv("invoice\tdescription\tqty\tprice\tvat_rate\nB\tx\t1\t1\t20\nA\ty\t1\t1\t20\nB\tz\t2\t1\t20\n"));
  ASSERT_EQ(grouped.problems, std::vector<std::string>{});
  ASSERT_EQ(grouped.invoices.size(), 2u);
  EXPECT_EQ(grouped.invoices[0].key, "B");
  EXPECT_EQ(grouped.invoices[0].rows, (std::vector<std::size_t>{2, 4}));
  EXPECT_EQ(grouped.invoices[0].request.lines[1].description, "z");
  EXPECT_EQ(grouped.invoices[1].key, "A");

  const rows_read old = read_invoice_rows(
      "f.tsv", read_tsv("client_ref\tconcept\tsubtotal\tvat_rate\ttotal_vat\nBob\tWork\t-5.25\t20\t\nAnn\tMore\t10.10\t\t1.77\n"));
  ASSERT_EQ(old.problems, std::vector<std::string>{});
  ASSERT_EQ(old.invoices.size(), 2u);
  // Filled by position as subtotal, VAT and rate, so reordering the members of invoice_amounts
  // would change these values without an error. 20% of -525 is -105, so the credit is held by its
  // rate; the second has no rate and keeps 177 as a fixed amount.
  invoice_amounts credit{-525, -105, 2000}, by_amount{1010, 177, std::nullopt};
  EXPECT_EQ(old.invoices[0].request.lines, std::vector<invoice_line>{one_line("Work", credit)});
  EXPECT_EQ(old.invoices[1].request.lines, std::vector<invoice_line>{one_line("More", by_amount)});
  EXPECT_EQ(old.invoices[1].request.fields, (std::map<std::string, std::string>{{"client_ref", "Ann"}}));
}

}  // namespace
}  // namespace qalo::invoice_tool
