// Invoices of lines issued by the built tool with their e-invoices: each
// issued by --item and by --from, in CII and in UBL, read back with xmllint
// and pdfdetach, and the whole table put through the EN 16931 rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "einvoice/en16931_run.h"
#include "einvoice/pdf_attachment.h"
#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

using texts = std::vector<std::pair<std::string, std::string>>;

// An invoice of lines by its JSON keys: the invoice's own (cli_addr1..3
// become --addr in order) and each line's.
struct invoice_given {
  // A list of pairs and not a map, because the order counts: the address lines become --addr
  // options in the order they stand here.
  texts own;
  // Each line has to begin with its description, which becomes --item, so that the options after
  // it belong to that item. The helper line() keeps to this.
  std::vector<texts> lines;
};

// Turns a JSON key into the option of the same meaning, so one table can feed both ways of
// issuing. Apart from the address lines and the description, only underscores change: vat_rate
// becomes --vat-rate.
std::string option_of(const std::string& key) {
  if (key.rfind("cli_addr", 0) == 0) return "--addr";
  if (key == "description") return "--item";
  std::string option = "--" + key;
  for (char& c : option) c = c == '_' ? '-' : c;
  return option;
}

std::vector<std::string> item_args(const invoice_given& given) {
  std::vector<std::string> args;
  for (const auto& [key, value] : given.own) args.insert(args.end(), {option_of(key), value});
  for (const texts& line : given.lines) {
    for (const auto& [key, value] : line) {
      args.push_back(option_of(key));
      // On the command line zero_rated is a flag without a value. Passing the "true" of the table
      // would leave a stray argument.
      if (key != "zero_rated") args.push_back(value);
    }
  }
  return args;
}

// Escapes the quotation mark and the backslash only. That is enough for the texts of the table,
// but a text with a line end or another control character would not give valid JSON.
std::string json_text(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string json_object(const texts& keys) {
  std::string json = "{";
  for (const auto& [key, value] : keys) {
    // A length above 1 means that a key already follows the brace, so the comma goes between pairs
    // and not before the first.
    if (json.size() > 1) json += ", ";
    // Numbers are written as strings too, as in "qty": "2.5", so the tool gets the same characters
    // as on the command line. Only zero_rated is a JSON true.
    json += json_text(key) + ": " + (key == "zero_rated" ? std::string("true") : json_text(value));
  }
  return json + "}";
}

// Writes the invoice's own keys as an object, takes off its closing brace and adds the lines
// before closing it again. The invoice must have at least one key of its own, or the comma would
// follow the opening brace.
std::string json_of(const invoice_given& given) {
  std::string json = json_object(given.own);
  json.pop_back();
  json += ", \"lines\": [";
  for (std::size_t i = 0; i < given.lines.size(); ++i) json += (i ? ",\n  " : "\n  ") + json_object(given.lines[i]);
  return json + "]}";
}

// What the test reads back from an e-invoice, the same in both syntaxes.
struct carried {
  // The number of invoice lines in the XML, which catches lines that were dropped or merged while
  // the totals still agree.
  std::size_t lines = 0;
  std::vector<std::string> breakdown;  // "CATEGORY RATE TAXABLE VAT[ REASON]", in the XML's order
  std::vector<std::string> allowances;  // the line discount amounts, in line order
  std::string tax_point;  // BT-7, YYYY-MM-DD
  std::string buyer_ref, order_ref, note, town, postcode;  // BT-10, BT-13, BT-22, BT-52, BT-53
  std::string total;  // BT-112
};

enum class syntax { cii, ubl };

// The XPath of each business term read, in steps of local names.
struct syntax_paths {
  // The paths in this struct start at the root of the document, save the five from category to
  // reason.
  const char* lines;
  const char* breakdown;
  // This path and the four after it, up to reason, are steps from one entry of the breakdown. The
  // function read_back puts them behind the entry's position.
  const char* category;
  const char* rate;
  const char* taxable;
  const char* vat;
  const char* reason;
  const char* allowance;
  const char* tax_point;
  const char* buyer_ref;
  const char* order_ref;
  const char* note;
  const char* town;
  const char* postcode;
  const char* total;
};

// The values are in the order of the struct's fields, so a new field has to be added at the same
// place in both tables. The breakdown is tied to the header settlement because each line has an
// ApplicableTradeTax of its own, which must not be counted.
const syntax_paths cii_paths = {
    "//IncludedSupplyChainTradeLineItem",
    "//ApplicableHeaderTradeSettlement/ApplicableTradeTax",
    "CategoryCode",
    "RateApplicablePercent",
    "BasisAmount",
    "CalculatedAmount",
    "ExemptionReason",
    "//SpecifiedLineTradeSettlement/SpecifiedTradeAllowanceCharge/ActualAmount",
    "//ApplicableHeaderTradeSettlement/ApplicableTradeTax/TaxPointDate/DateString",
    "//ApplicableHeaderTradeAgreement/BuyerReference",
    "//BuyerOrderReferencedDocument/IssuerAssignedID",
    "//ExchangedDocument/IncludedNote/Content",
    "//BuyerTradeParty/PostalTradeAddress/CityName",
    "//BuyerTradeParty/PostalTradeAddress/PostcodeCode",
    "//SpecifiedTradeSettlementHeaderMonetarySummation/GrandTotalAmount",
};

// The same terms in the same order for UBL. The allowance is looked for under InvoiceLine, so that
// only line discounts are read.
const syntax_paths ubl_paths = {
    "/Invoice/InvoiceLine",
    "/Invoice/TaxTotal/TaxSubtotal",
    "TaxCategory/ID",
    "TaxCategory/Percent",
    "TaxableAmount",
    "TaxAmount",
    "TaxCategory/TaxExemptionReason",
    "/Invoice/InvoiceLine/AllowanceCharge/Amount",
    "/Invoice/TaxPointDate",
    "/Invoice/BuyerReference",
    "/Invoice/OrderReference/ID",
    "/Invoice/Note",
    "/Invoice/AccountingCustomerParty/Party/PostalAddress/CityName",
    "/Invoice/AccountingCustomerParty/Party/PostalAddress/PostalZone",
    "/Invoice/LegalMonetaryTotal/TaxInclusiveAmount",
};

// "a/b" or "//a/b" as steps that match the local names, whatever the
// namespace.
std::string local(const std::string& path) {
  std::string xpath;
  std::size_t at = 0;
  while (at < path.size() && path[at] == '/') xpath += path[at++];
  while (at < path.size()) {
    std::size_t end = path.find('/', at);
    // The last step has no slash behind it. Taking the end of the path makes it a step like the
    // others, and the loop then stops, as the next position lies past the end.
    if (end == std::string::npos) end = path.size();
    xpath += "*[local-name()='" + path.substr(at, end - at) + "']";
    if (end < path.size()) xpath += "/";
    at = end + 1;
  }
  return xpath;
}

// One xmllint run over `file` with the XPath `expression`: the value it
// prints, without the line end it adds.
std::string xpath_of(const std::string& file, const std::string& expression) {
  run_result r = run_program({"xmllint", "--xpath", expression, file});
  // A failed run is reported with its expression but does not stop here. The caller gets whatever
  // was printed.
  EXPECT_EQ(r.status, 0) << expression << "\n" << r.err;
  if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

// The XPath string() takes the first match and gives an empty text when there is none. A term the
// e-invoice leaves out therefore reads as "", which is how the table says it is absent.
std::string text_at(const std::string& file, const std::string& path) {
  return xpath_of(file, "string(" + local(path) + ")");
}

// The XPath count() prints 0 when nothing matches, so stoul has a number to read from a document
// without the element.
std::size_t count_at(const std::string& file, const std::string& path) {
  return std::stoul(xpath_of(file, "count(" + local(path) + ")"));
}

carried read_back(const std::string& file, syntax s) {
  const syntax_paths& p = s == syntax::cii ? cii_paths : ubl_paths;
  carried c;
  c.lines = count_at(file, p.lines);
  const std::size_t entries = count_at(file, p.breakdown);
  // XPath counts positions from 1, so the loop does too.
  for (std::size_t i = 1; i <= entries; ++i) {
    // The parentheses make the index count over the whole document. Without them it would count
    // within each parent element.
    const std::string entry = "(" + local(p.breakdown) + ")[" + std::to_string(i) + "]/";
    auto at = [&](const char* child) { return xpath_of(file, "string(" + entry + local(child) + ")"); };
    std::string reason = at(p.reason);
    // The reason is added only when there is one, so a standard rate reads "S 20 888.39 177.68"
    // and an exempt entry has its text at the end.
    c.breakdown.push_back(at(p.category) + " " + at(p.rate) + " " + at(p.taxable) + " " + at(p.vat) +
                          (reason.empty() ? "" : " " + reason));
  }
  const std::size_t allowances = count_at(file, p.allowance);
  for (std::size_t i = 1; i <= allowances; ++i) {
    // Here the parentheses matter most: the discounts stand under different lines, so an index of
    // 2 without them would look for a second discount on one line.
    c.allowances.push_back(xpath_of(file, "string((" + local(p.allowance) + ")[" + std::to_string(i) + "])"));
  }
  c.tax_point = text_at(file, p.tax_point);
  // CII writes the date as eight digits, so 20260302 becomes 2026-03-02 and both syntaxes compare
  // with one expected value. A text of another length stays as it is: an absent date remains
  // empty, and a malformed one fails the comparison.
  if (s == syntax::cii && c.tax_point.size() == 8) {
    c.tax_point = c.tax_point.substr(0, 4) + "-" + c.tax_point.substr(4, 2) + "-" + c.tax_point.substr(6);
  }
  c.buyer_ref = text_at(file, p.buyer_ref);
  c.order_ref = text_at(file, p.order_ref);
  c.note = text_at(file, p.note);
  c.town = text_at(file, p.town);
  c.postcode = text_at(file, p.postcode);
  c.total = text_at(file, p.total);
  return c;
}

// Each term is checked without stopping at the first difference, so one run shows all that is
// wrong with the file.
void expect_carries(const std::string& file, syntax s, const carried& want) {
  SCOPED_TRACE(file);
  carried got = read_back(file, s);
  EXPECT_EQ(got.lines, want.lines);
  EXPECT_EQ(got.breakdown, want.breakdown);
  EXPECT_EQ(got.allowances, want.allowances);
  EXPECT_EQ(got.tax_point, want.tax_point);
  EXPECT_EQ(got.buyer_ref, want.buyer_ref);
  EXPECT_EQ(got.order_ref, want.order_ref);
  EXPECT_EQ(got.note, want.note);
  EXPECT_EQ(got.town, want.town);
  EXPECT_EQ(got.postcode, want.postcode);
  EXPECT_EQ(got.total, want.total);
}

struct lines_case {
  // Also part of the names of the JSON and the extracted XML, so two cases must not share one.
  std::string name;
  invoice_given given;
  carried want;
  std::string from_file;  // issued by --from this file instead of json_of(given)
};

// Empty unit and discount are left out instead of given as empty values, so a case can show what
// the tool does without them. The VAT comes as pairs, because a line may have a rate, be
// zero-rated or give the reason for its exemption.
texts line(const std::string& description, const std::string& qty, const std::string& unit, const std::string& price,
           const std::string& discount, texts vat) {
  texts t = {{"description", description}, {"qty", qty}};
  if (!unit.empty()) t.emplace_back("unit", unit);
  t.emplace_back("price", price);
  if (!discount.empty()) t.emplace_back("discount", discount);
  t.insert(t.end(), vat.begin(), vat.end());
  return t;
}

texts rate(const char* percent) { return {{"vat_rate", percent}}; }

std::string docs_file(const std::string& name) { return std::string(QALO_DOCS_DIR) + "/examples/" + name; }

// 500 lines of 2 at I.25, 20% on the odd ones and 5% on the even: the nets
// are 125125.00 at 20% and 125625.00 at 5%.
std::vector<texts> five_hundred_lines() {
  // The prices run from 1.25 to 500.25. The odd numbers up to 499 add up to 62500, so their lines
  // come to 2 x 62500 plus 250 x 0.50, which is 125125.00. The even ones add up to 62750 and give
  // 125625.00.
  std::vector<texts> lines;
  for (int i = 1; i <= 500; ++i) {
    lines.push_back(line("Part " + std::to_string(i), "2", "H87", std::to_string(i) + ".25", "",
                         rate(i % 2 ? "20" : "5")));
  }
  return lines;
}

std::vector<lines_case> lines_table() {
  const texts details = {{"tax_point", "2026-03-02"}, {"buyer_ref", "CC-4410"},   {"order_ref", "PO 88123"},
                         {"note", "Week 10 & 11"},    {"town", "York"},           {"postcode", "YO1 7HH"}};
  auto own = [&](texts extra) {
    texts t = {{"issue_date", "2026-03-05"}, {"due_date", "2026-04-04"}, {"client_ref", "Hollin Foods plc"},
               {"cli_addr1", "Hollin House"}, {"cli_addr2", "4 Mill Lane"}};
    t.insert(t.end(), extra.begin(), extra.end());
    return t;
  };
  return {
      {"joiner_week",
       {{{"issue_date", "2025-03-14"}, {"due_date", "2025-04-13"}, {"tax_point", "2025-03-14"},
         {"client_ref", "Mrs J. Hartley"}, {"cli_addr1", "12 Mill Lane"}, {"town", "Hebden Bridge"},
         {"postcode", "HX7 8AB"}, {"buyer_country", "GB"}, {"order_ref", "Kitchen skirting"},
         {"note", "Thank you for your custom."}},
        {line("Labour, fitting oak skirting", "3", "DAY", "220.00", "", rate("20")),
         line("Oak skirting board", "14", "MTR", "12.40", "", rate("20")),
         line("Box of brass screws", "1", "H87", "8.99", "5", rate("20")),
         line("Materials: glue, filler, wax", "1", "", "46.25", "", rate("20")),
         line("Children's car seat", "1", "H87", "89.99", "", rate("5"))}},
       // The tax point is the issue date: the e-invoice does not say it twice.
       {5, {"S 20 888.39 177.68", "S 5 89.99 4.50"}, {"0.45"}, "", "", "Kitchen skirting",
        "Thank you for your custom.", "Hebden Bridge", "HX7 8AB", "1160.56"},
       docs_file("joiner-week.json")},
      {"standard_zero_exempt",
       {own(details),
        {line("Consulting", "2", "HUR", "85.00", "", rate("20")),
         line("Children's books", "3", "H87", "6.99", "", {{"zero_rated", "true"}}),
         line("Exam fee", "1", "", "40", "", {{"exempt", "Exempt: examination services"}})}},
       {3, {"S 20 170.00 34.00", "Z 0 20.97 0.00", "E 0 40.00 0.00 Exempt: examination services"}, {},
        "2026-03-02", "CC-4410", "PO 88123", "Week 10 & 11", "York", "YO1 7HH", "264.97"},
       ""},
      // Lines at 5%, zero-rated, exempt and 20%: the breakdown is in the
      // page's order, whatever the lines' (einvoice_form=3).
      {"rates_out_of_order",
       {own(details),
        {line("Children's car seat", "1", "H87", "89.99", "", rate("5")),
         line("Children's books", "3", "H87", "6.99", "", {{"zero_rated", "true"}}),
         line("Exam fee", "1", "", "40", "", {{"exempt", "Exempt: examination services"}}),
         line("Consulting", "2", "HUR", "85.00", "", rate("20")),
         line("Home energy survey", "1", "", "120", "", rate("5"))}},
       {5, {"S 20 170.00 34.00", "S 5 209.99 10.50", "Z 0 20.97 0.00", "E 0 40.00 0.00 Exempt: examination services"},
        {}, "2026-03-02", "CC-4410", "PO 88123", "Week 10 & 11", "York", "YO1 7HH", "485.46"},
       ""},
      // 0.99 less 50% is 0.495, a half penny: 0.50 net, 0.49 off; 7.05 less
      // 10% is 6.345: 6.35 and 0.70; 2.5 x 12.99 is 32.475 before 12.5% off:
      // 32.48 gross, 28.415625 net, so 28.42 and 4.06.
      {"discounts_half_penny",
       {own(details),
        {line("Hinge", "1", "H87", "0.99", "50", rate("20")), line("Screws", "3", "H87", "2.35", "10", rate("20")),
         line("Oak trim", "2.5", "MTR", "12.99", "12.5", rate("20"))}},
       {3, {"S 20 35.27 7.05"}, {"0.49", "0.70", "4.06"}, "2026-03-02", "CC-4410", "PO 88123", "Week 10 & 11",
        "York", "YO1 7HH", "42.32"},
       ""},
      // Without a town, the last of two address lines is the town.
      {"one_line",
       {{{"issue_date", "2026-03-05"}, {"due_date", "2026-04-04"}, {"client_ref", "J. Smith"},
         {"cli_addr1", "1 Road"}, {"cli_addr2", "York"}},
        {line("Boiler service", "1", "", "95.00", "", rate("20"))}},
       {1, {"S 20 95.00 19.00"}, {}, "", "", "", "", "York", "", "114.00"},
       ""},
      // 250 x 0.3124 is 78.10; its 5% is 3.905, so 3.91.
      {"two_lines",
       {own({{"buyer_ref", "Marketing"}, {"note", "Print run of 250"}}),
        {line("Design", "1", "LS", "1200", "", rate("20")), line("Leaflets", "250", "H87", "0.3124", "", rate("5"))}},
       {2, {"S 20 1200.00 240.00", "S 5 78.10 3.91"}, {}, "", "Marketing", "", "Print run of 250", "4 Mill Lane",
        "", "1522.01"},
       ""},
      {"five_hundred_lines",
       {own(details), five_hundred_lines()},
       {500, {"S 20 125125.00 25025.00", "S 5 125625.00 6281.25"}, {}, "2026-03-02", "CC-4410", "PO 88123",
        "Week 10 & 11", "York", "YO1 7HH", "282056.25"},
       ""},
  };
}

// A home set up to issue e-invoices.
std::string einvoice_home(std::vector<std::unique_ptr<temp_dir>>& homes) {
  // The caller's vector owns the directory, so the home lasts after this function returns. The
  // test that uses it runs the tool in it many times.
  homes.push_back(std::make_unique<temp_dir>());
  const std::string home = homes.back()->path();
  run_result r = run_tool({"init", home});
  EXPECT_EQ(r.status, 0) << r.err;
  // Comes after init, which makes the home, and replaces the profile with one fit for e-invoices.
  write_file(home + "/invoice/profile", einvoice_profile_text);
  return home;
}

// Issues and returns the path of the e-invoice, "" when not issued.
std::string issued_xml(const run_result& r) {
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::size_t tab = r.out.find('\t');
  // The output must hold at least the tab, ".pdf" and the line end. The check comes before the
  // subtraction below, which would wrap around on a shorter text.
  if (r.status != 0 || tab == std::string::npos || r.out.size() < tab + 6) return "";
  // The 5 characters cut off are ".pdf" and the line end: "16671", a tab and "a/b.pdf" give
  // "a/b.xml".
  return r.out.substr(tab + 1, r.out.size() - tab - 1 - 5) + ".xml";
}

// Expects a path that ends in a four-character extension. The callers make sure first that
// issued_xml did not return an empty one.
std::string pdf_of(const std::string& xml) { return xml.substr(0, xml.size() - 4) + ".pdf"; }

class EinvoiceLines : public en16931_run {};

// Issues each case four times, by options and by file in both syntaxes. The two ways must write
// the same bytes, the terms read back must match the table, and the files of all cases then go
// through the rules together.
TEST_F(EinvoiceLines, ItemsAndFromWriteTheSameValidEinvoiceOfTheLines) {
  temp_dir work;
  std::vector<std::unique_ptr<temp_dir>> homes;
  const std::string by_items = einvoice_home(homes);
  // Two homes, because the invoice number is part of the XML. Each home issues the same cases in
  // the same order, so both give an invoice the same number and the bytes can be compared.
  const std::string by_from = einvoice_home(homes);
  std::vector<std::string> cii_files, ubl_files;
  for (const lines_case& c : lines_table()) {
    for (syntax s : {syntax::cii, syntax::ubl}) {
      const std::string name = c.name + (s == syntax::cii ? "_cii" : "_ubl");
      SCOPED_TRACE(name);
      const std::string chosen = s == syntax::cii ? "cii" : "ubl";
      std::vector<std::string> items = {"issue", "--home", by_items, "--einvoice", chosen};
      for (const std::string& arg : item_args(c.given)) items.push_back(arg);
      const std::string xml = issued_xml(run_tool(items));
      // The documented example is issued as it stands, which holds it to the same result as the
      // options of its case. The other files are written from the table.
      std::string from_file = c.from_file;
      if (from_file.empty()) {
        from_file = work.path() + "/" + name + ".json";
        write_file(from_file, json_of(c.given));
      }
      const std::string from_xml =
          issued_xml(run_tool({"issue", "--home", by_from, "--einvoice", chosen, "--from", from_file}));
      // Checked before the paths are used, as the lines below read the files and derive the PDF's
      // name from them.
      ASSERT_NE(xml, "");
      ASSERT_NE(from_xml, "");
      const std::string written = read_file(xml).value_or("<missing>");
      EXPECT_EQ(read_file(from_xml).value_or("<missing>"), written);
      expect_carries(xml, s, c.want);
      (s == syntax::cii ? cii_files : ubl_files).push_back(xml);

      // The PDF carries the CII, whichever syntax is written beside it.
      const std::string extracted = work.path() + "/" + name + ".extracted.xml";
      // An outside program takes the attachment out, so the PDF is not judged only by the tool's
      // own reader.
      run_result detached = run_program({"pdfdetach", "-savefile", "factur-x.xml", "-o", extracted, pdf_of(xml)});
      ASSERT_EQ(detached.status, 0) << detached.err;
      // In a UBL round the two are different documents, so there only the terms can be compared,
      // by the check that follows.
      if (s == syntax::cii) {
        EXPECT_EQ(read_file(extracted).value_or(""), written);
      }
      expect_carries(extracted, syntax::cii, c.want);
      // The attachment is CII in both rounds, so a case adds three CII files and one UBL file: 18
      // and 6 for the six cases.
      cii_files.push_back(extracted);
    }
  }
  // Run once on the collected files, after the loop, instead of once for each of them.
  expect_all_valid(cii_files, ubl_files, warnings::fail);
}

// A home whose profile makes e-invoices (CII unless told).
class LinesEinvoice : public invoice_home {
 protected:
  // The base class makes the home, so its profile can only be replaced afterwards.
  void SetUp() override {
    invoice_home::SetUp();
    write_file(invoice_dir() + "/profile", einvoice_profile_text);
  }
  // The extra options go before those of the invoice, so the options of the items stay together at
  // the end.
  std::vector<std::string> issue(const invoice_given& given, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"issue", "--home", home()};
    args.insert(args.end(), more.begin(), more.end());
    for (const std::string& arg : item_args(given)) args.push_back(arg);
    return args;
  }
};

// Rendered again, or repaired, an entry with lines gets the e-invoice it
// was issued with, byte for byte, inside the PDF too.
TEST_F(LinesEinvoice, RenderAndRepairWriteTheSameEinvoiceAgain) {
  std::vector<lines_case> table = lines_table();
  struct issued {
    std::string xml, written, attached;
  };
  std::vector<issued> invoices;
  // Takes the first two cases of the table, the one with a discount as CII and the one with
  // zero-rated and exempt lines as UBL. They become 16671 and 16672.
  for (std::size_t i = 0; i < 2; ++i) {
    run_result r = run_tool(issue(table[i].given, {"--einvoice", i == 0 ? "cii" : "ubl"}));
    issued made{issued_xml(r), "", ""};
    ASSERT_NE(made.xml, "");
    made.written = read_file(made.xml).value_or("");
    made.attached = einvoice::read_attachment(pdf_of(made.xml), einvoice::attachment_name).content;
    // An empty attachment here would match an empty one later and prove nothing.
    ASSERT_NE(made.attached, "");
    invoices.push_back(made);
  }
  // Each removal must succeed, so this also shows that the XML, the PDF and the SVG were all
  // there, and the second call that render had written all three again. A failed ASSERT leaves
  // only the lambda.
  auto remove_files = [&]() {
    for (const issued& made : invoices) {
      for (const std::string& path : {made.xml, pdf_of(made.xml), made.xml.substr(0, made.xml.size() - 4) + ".svg"}) {
        ASSERT_EQ(std::remove(path.c_str()), 0) << path;
      }
    }
  };
  auto expect_same = [&](const char* how) {
    SCOPED_TRACE(how);
    for (const issued& made : invoices) {
      EXPECT_EQ(read_file(made.xml).value_or("<missing>"), made.written);
      EXPECT_EQ(einvoice::read_attachment(pdf_of(made.xml), einvoice::attachment_name).content, made.attached);
    }
  };

  // The files must be gone first, or the comparison would read the ones written when the invoices
  // were issued.
  remove_files();
  run_result rendered = run_tool({"render", "--home", home(), "16671", "16672"});
  EXPECT_EQ(rendered.status, 0) << rendered.err;
  // One run takes both numbers and prints a line for each, in the order they were given.
  EXPECT_EQ(rendered.out, "16671\t" + pdf_of(invoices[0].xml) + "\n16672\t" + pdf_of(invoices[1].xml) + "\n");
  expect_same("render");

  // Removed once more, as render has just put them back and the repair would have nothing to do.
  remove_files();
  run_result repaired = run_tool({"check", "--repair", "--home", home()});
  EXPECT_EQ(repaired.status, 0) << repaired.out << repaired.err;
  expect_same("check --repair");
  // A plain check after the repair must find the home in order.
  EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0);
}

// Form 3 is written only where the breakdown's order differs from the
// lines'; an entry of form 2 with its lines out of that order, as earlier
// versions issued it, is written again in the lines' order.
TEST_F(LinesEinvoice, TheBreakdownsOrderFollowsTheEntrysForm) {
  std::vector<lines_case> table = lines_table();
  const lines_case* in_order = &table[1];
  const lines_case* out_of_order = &table[2];
  ASSERT_EQ(in_order->name, "standard_zero_exempt");
  ASSERT_EQ(out_of_order->name, "rates_out_of_order");
  const std::string in_order_xml = issued_xml(run_tool(issue(in_order->given, {"--einvoice", "ubl"})));
  const std::string xml = issued_xml(run_tool(issue(out_of_order->given, {"--einvoice", "ubl"})));
  ASSERT_NE(xml, "");
  std::vector<std::string> lines = lines_of(ledger());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" einvoice=ubl einvoice_form=2 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" einvoice=ubl einvoice_form=3 "), std::string::npos) << lines[1];
  expect_carries(in_order_xml, syntax::ubl, in_order->want);
  expect_carries(xml, syntax::ubl, out_of_order->want);

  const std::string older =
      std::regex_replace(without_check_words(lines[1]), std::regex(" einvoice_form=3 "), " einvoice_form=2 ");
  write_file(invoice_dir() + "/ledger", lines[0] + "\n" + older + "\n");
  run_result rendered = run_tool({"render", "--home", home(), "16672"});
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  carried as_lines = out_of_order->want;
  as_lines.breakdown = {"S 5 209.99 10.50", "Z 0 20.97 0.00", "E 0 40.00 0.00 Exempt: examination services",
                        "S 20 170.00 34.00"};
  expect_carries(xml, syntax::ubl, as_lines);
  EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0);
}

// Issuing an invoice of lines must find out whether its e-invoice can be made before it takes a
// number. Each case therefore checks the ledger and the counter, which no earlier case may have
// touched.
TEST_F(LinesEinvoice, WhatTheEinvoiceCannotCarryIsRefusedBeforeNumbering) {
  const texts own = {{"issue_date", "2026-03-05"}, {"due_date", "2026-04-04"}, {"client_ref", "C"},
                     {"cli_addr1", "1 Road"}};
  const texts labour = line("Labour", "1", "", "100", "", rate("20"));
  struct refusal {
    const char* name;
    invoice_given given;
    std::string err;
  };
  const std::vector<refusal> cases = {
      // 0.0149 less 60% is 0.00596, so 0.01 net of a gross of 0.01: nothing
      // off, where the e-invoice's rules want 60% of 0.01.
      {"a discount on a gross of part of a penny",
       {own, {line("Washer", "1", "H87", "0.0149", "60", rate("20")), labour}},
       "qalo-invoice: e-invoice: line 1 discount amount: 0.00 is not 60% of 0.01 rounded to the penny (--einvoice "
       "none issues the invoice without one)\n"},
      {"no address line",
       {{{"issue_date", "2026-03-05"}, {"due_date", "2026-04-04"}, {"client_ref", "C"}}, {labour}},
       "qalo-invoice: e-invoice: buyer address: has 0 lines, not 1 to 3 (--einvoice none issues the invoice without "
       "one)\n"},
      {"a due date before the issue date",
       {{{"issue_date", "2026-03-05"}, {"due_date", "2026-03-04"}, {"client_ref", "C"}, {"cli_addr1", "1 Road"}},
        {labour}},
       "qalo-invoice: due date 2026-03-04 is before the issue date 2026-03-05\n"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // No syntax is given, so the profile decides that an e-invoice is made and the rules apply.
    run_result r = run_tool(issue(c.given));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err + "Try 'qalo-invoice issue --help'.\n");
    EXPECT_EQ(ledger(), "");
    EXPECT_EQ(counter(), "0");
  }
  // Without an e-invoice, the tool's own rounding stands.
  run_result r = run_tool(issue(cases[0].given, {"--einvoice", "none"}));
  EXPECT_EQ(r.status, 0) << r.err;
  // The count is 1 and not 4: the three refused invoices used up no number.
  EXPECT_EQ(counter(), "1");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
