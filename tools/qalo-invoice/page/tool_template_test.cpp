/*
 * Checks the tool's tokens by value, then the template by rendering it to PDF. The token tests
 * call make_tool_tokens() on small variations of one seller and one record. The fit tests go
 * further: each case changes the samples, expects either an exact refusal or a page, and for a
 * page has rendered_pdf() fill the template and words_of() read the word positions back with
 * pdftotext. Rendering sets the library's static home directory, which the tests in this process
 * share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>

#include "invoice/invoice.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/page/tool_template.h"
#include "qalo-invoice/page/tool_tokens.h"
#include "tool_runner.h"

namespace qalo::invoice_tool {
namespace {

// Fills every payment field but leaves address_line3 empty, so the expected tokens also show that
// the lines close up over a gap.
seller_profile sample_profile() {
  seller_profile p;
  p.trading_name = "Fenwick & Hale";
  p.legal_name = "Fenwick & Hale Joinery Ltd";
  p.address_line1 = "Unit 4, Canal Wharf";
  p.address_line2 = "14 Mill Lane";
  p.address_line4 = "Leeds";
  p.postcode = "LS1 4AB";
  p.vat_number = "GB123456789";
  p.company_number = "09876543";
  p.email = "accounts@fenwickhale.example";
  p.phone = "0113 496 0000";
  p.account_name = "Fenwick & Hale Joinery Ltd";
  p.bank_name = "Northern Counties Bank";
  p.sort_code = "12-34-56";
  p.account_number = "12345678";
  p.iban = "GB82WEST12345698765432";
  p.bic = "NWBKGB2L";
  return p;
}

// The amounts in pounds match the pence passed beside them in SampleInvoice: 20% of 1234.56 is
// 246.912, so VAT is 246.91 and the total 1481.47.
qalo::bz::invoice sample_record() {
  qalo::bz::invoice r;
  r.issue_date = "2026-12-18";
  r.due_date = "2027-01-17";
  r.client_ref = "Smith <Sons> & Co";
  r.cli_addr1 = "2 High Street";
  r.cli_addr2 = "York";
  r.cli_addr3 = "YO1 7HH";
  r.concept = "Oak staircase, fitted";
  r.subtotal = 1234.56;
  r.total_vat = 246.91;
  r.file_tag = "";
  r.id = 16671;
  r.total = 1481.47;
  r.closed = true;
  return r;
}

using token_map = std::map<std::string, std::string>;

// Needs a successful result, since it reads value(). A map also drops repeated tokens, which is
// why SampleInvoice compares its size with that of the list.
token_map as_map(const result<tool_tokens>& t) { return token_map(t.value().begin(), t.value().end()); }

TEST(ToolTokens, SampleInvoice) {
  result<tool_tokens> t = make_tool_tokens(sample_profile(), sample_record(), {123456, 24691, 2000});
  ASSERT_EQ(t.error(), "");
  token_map m = as_map(t);
  EXPECT_EQ(m.size(), t.value().size()) << "each token once";
  // Values are plain text at this stage: '&' and '<' stand unescaped. Unused slots such as
  // SELLER_11 must be present and empty, or their placeholders would remain on the page. "Leeds"
  // is in SELLER_4 because the empty address_line3 takes no slot.
  const std::pair<const char*, const char*> expected[] = {
      {"<:SELLER_NAME_1:>", "Fenwick & Hale"},
      {"<:SELLER_NAME_2:>", ""},
      {"<:SELLER_NAME_SIZE:>", "5.4"},
      {"<:SELLER_1:>", "Fenwick & Hale Joinery Ltd"},
      {"<:SELLER_2:>", "Unit 4, Canal Wharf"},
      {"<:SELLER_3:>", "14 Mill Lane"},
      {"<:SELLER_4:>", "Leeds"},
      {"<:SELLER_5:>", "LS1 4AB"},
      {"<:SELLER_6:>", "United Kingdom"},
      {"<:SELLER_7:>", "VAT No. GB123456789"},
      {"<:SELLER_8:>", "Company No. 09876543"},
      {"<:SELLER_9:>", "accounts@fenwickhale.example"},
      {"<:SELLER_10:>", "Tel. 0113 496 0000"},
      {"<:SELLER_11:>", ""},
      {"<:SELLER_14:>", ""},
      {"<:SELLER_SIZE:>", "2.9"},
      {"<:CLIENT_1:>", "Smith <Sons> & Co"},
      {"<:CLIENT_4:>", "YO1 7HH"},
      {"<:CLIENT_5:>", ""},
      {"<:CLIENT_SIZE:>", "3.6"},
      {"<:CONCEPT_1:>", "Oak staircase, fitted"},
      {"<:CONCEPT_2:>", ""},
      {"<:CONCEPT_SIZE:>", "3.6"},
      {"<:PAYMENT_TITLE:>", "PAYMENT DETAILS"},
      {"<:PAYMENT_1:>", "Account name: Fenwick & Hale Joinery Ltd"},
      {"<:PAYMENT_2:>", "Bank: Northern Counties Bank"},
      {"<:PAYMENT_3:>", "Sort code: 12-34-56 \xC2\xB7 Account number: 12345678"},
      {"<:PAYMENT_4:>", "IBAN: GB82 WEST 1234 5698 7654 32"},
      {"<:PAYMENT_5:>", "BIC: NWBKGB2L"},
      {"<:PAYMENT_6:>", "Payment due by 2027-01-17"},
      {"<:PAYMENT_7:>", "Payment reference: 16671"},
      {"<:PAYMENT_8:>", ""},
      {"<:PAYMENT_SIZE:>", "3.4"},
      {"<:VAT_LABEL:>", "VAT (20%)"},
      {"<:SUBTOTAL_AMOUNT:>", "\xC2\xA3 1234.56"},
      {"<:VAT_AMOUNT:>", "\xC2\xA3 246.91"},
      {"<:TOTAL_AMOUNT:>", "\xC2\xA3 1481.47"},
  };
  for (const auto& [token, value] : expected) {
    // Checked first because operator[] would add a missing token as an empty string, hiding its
    // absence where "" is expected.
    ASSERT_TRUE(m.count(token)) << token;
    EXPECT_EQ(m[token], value) << token;
  }
}

// Without a legal name the first filled address line moves up to SELLER_1, and a blank client line
// lets "York" move to CLIENT_2. The record keeps its due date, yet with no bank details, blank
// terms and an open record the payment block loses its title too.
TEST(ToolTokens, EmptyFieldsLeaveNoLabelAndNoGap) {
  seller_profile p;
  p.trading_name = "Ann Lee";
  p.address_line3 = "Leeds";
  p.country = "IE";
  p.payment_terms = "";
  qalo::bz::invoice r = sample_record();
  r.cli_addr1 = "";
  r.closed = false;
  token_map m = as_map(make_tool_tokens(p, r, {1000, 0, std::nullopt}));
  EXPECT_EQ(m["<:SELLER_1:>"], "Leeds");
  EXPECT_EQ(m["<:SELLER_2:>"], "IE");
  EXPECT_EQ(m["<:SELLER_3:>"], "");
  EXPECT_EQ(m["<:CLIENT_2:>"], "York");
  EXPECT_EQ(m["<:PAYMENT_TITLE:>"], "");
  EXPECT_EQ(m["<:PAYMENT_1:>"], "");
  EXPECT_EQ(m["<:VAT_LABEL:>"], "VAT");
}

// No rate is passed, so the label depends on the amounts: 1750 on 10000 is exactly 17.5%, while
// 177 on 1010 is about 17.52% and leaves the plain "VAT".
TEST(ToolTokens, BankLineAndRateFromTheAmounts) {
  struct {
    const char* sort_code;
    const char* account;
    std::int64_t subtotal, vat;
    const char* bank_line;
    const char* vat_label;
  } cases[] = {
      {"12-34-56", "", 10000, 2000, "Sort code: 12-34-56", "VAT (20%)"},
      {"", "12345678", 1010, 177, "Account number: 12345678", "VAT"},
      {"", "", 10000, 1750, "Payment due by 2027-01-17", "VAT (17.5%)"},
  };
  for (const auto& c : cases) {
    seller_profile p = sample_profile();
    // With the other bank fields blank, the sort code and account line comes first in the block.
    // When those two are blank as well, the due date takes PAYMENT_1.
    p.account_name = p.bank_name = p.iban = p.bic = "";
    p.sort_code = c.sort_code;
    p.account_number = c.account;
    token_map m = as_map(make_tool_tokens(p, sample_record(), {c.subtotal, c.vat, std::nullopt}));
    EXPECT_EQ(m["<:PAYMENT_1:>"], c.bank_line);
    EXPECT_EQ(m["<:VAT_LABEL:>"], c.vat_label);
  }
}

TEST(ToolTemplate, BuiltInIsTheTemplateFile) {
  // A template file that cannot be read turns into "<missing>", so the comparison fails instead of
  // passing on two empty texts.
  EXPECT_EQ(std::string(tool_template()), testing::read_file(QALO_TOOL_TEMPLATE).value_or("<missing>"));
}

// Renders the tool's template through the library, the tool's tokens filled
// beside its own, into a home of its own under `dir`; the PDF's path, or ""
// (with the failure recorded). No token is left unfilled in the SVG.
std::string rendered_pdf(const qalo::bz::invoice& r, const tool_tokens& t, const testing::temp_dir& dir) {
  const std::string invoice_dir = dir.path() + "/invoice";
  // The outbox and the template have to be in place, and homedir set, before generate_pdf() runs.
  // outbox_path() is asked afterwards under the same homedir.
  std::filesystem::create_directories(invoice_dir + "/outbox");
  testing::write_file(invoice_dir + "/template.svg", std::string(tool_template()));
  qalo::bz::invoice::homedir = invoice_dir;
  std::string diagnostics;
  bool ok = r.generate_pdf(t, diagnostics);
  // An ASSERT macro returns without a value and so cannot be used in a function returning a
  // string. The failure is recorded here, and the caller stops on the empty path.
  EXPECT_TRUE(ok) << diagnostics;
  if (!ok) return "";
  std::string svg = testing::read_file(r.outbox_path(".svg")).value_or("");
  // Searching goes on two characters after each hit, past the "<:" just found, so every occurrence
  // is checked and the loop always advances.
  for (std::size_t at = svg.find("<:"); at != std::string::npos; at = svg.find("<:", at + 2)) {
    // The template's own comment names the token form.
    EXPECT_EQ(svg.compare(at, 8, "<:NAME:>"), 0) << "unfilled token at " << at;
  }
  return r.outbox_path(".pdf");
}

struct word_box {
  double x0, y0, x1, y1;
  std::string text;
};

std::vector<word_box> words_of(const std::string& pdf, double& page_width, double& page_height) {
  testing::run_result r = testing::run_program({"pdftotext", "-bbox", pdf, "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The match refers into r.out, which therefore has to stay alive and unchanged while `m` is
  // read.
  std::smatch m;
  std::regex page("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">");
  EXPECT_TRUE(std::regex_search(r.out, m, page));
  page_width = std::stod(m[1]);
  page_height = std::stod(m[2]);
  // The minus sign is accepted so that a word lying off the left or top edge is still collected
  // and then fails the bounds check, instead of being skipped. The text is kept as the XML spells
  // it, with entities, and serves only in failure messages.
  std::regex word("<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>");
  std::vector<word_box> words;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), word); it != std::sregex_iterator(); ++it) {
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  }
  return words;
}

// Kept at namespace scope because the lambdas in fit_cases become plain function pointers and so
// cannot capture anything.
const std::string W200(200, 'W');

// Repeats a whole string, as a CJK character takes three bytes in UTF-8 and std::string's fill
// constructor repeats only a single char.
std::string repeated(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// 200 characters of ordinary words.
const std::string words200 =
    "Supply and fitting of a solid oak staircase with turned balusters, a curved handrail and two landings; "
    "removal of the old stairs, making good of plaster and decoration to the hall, stairs and land.";

// `change` edits fresh samples, so cases do not affect one another. `name` also becomes part of
// the test's name and must stay unique once its blanks are turned into underscores.
struct fit_case {
  const char* name;
  void (*change)(seller_profile&, qalo::bz::invoice&);
  const char* refusal;  // empty: it renders
};

// Length alone does not decide: 200 W in the trading name are refused while ordinary words of
// similar length fit, since a W takes 1103 and most small letters far less. Where two fields hold
// the same text, as client_ref and cli_addr1 do, the refusal names the first.
const fit_case fit_cases[] = {
    {"sample", [](seller_profile&, qalo::bz::invoice&) {}, ""},
    {"W in the legal name", [](seller_profile& p, qalo::bz::invoice&) { p.legal_name = W200; }, ""},
    {"W in an address line", [](seller_profile& p, qalo::bz::invoice&) { p.address_line2 = W200; }, ""},
    {"W in the email", [](seller_profile& p, qalo::bz::invoice&) { p.email = std::string(195, 'W') + "@x.uk"; }, ""},
    {"W in the client", [](seller_profile&, qalo::bz::invoice& r) { r.client_ref = W200; }, ""},
    {"W in a client address line", [](seller_profile&, qalo::bz::invoice& r) { r.cli_addr2 = W200; }, ""},
    {"W in the concept", [](seller_profile&, qalo::bz::invoice& r) { r.concept = W200; }, ""},
    {"W in the terms", [](seller_profile& p, qalo::bz::invoice&) { p.payment_terms = W200; }, ""},
    {"W in the bank", [](seller_profile& p, qalo::bz::invoice&) { p.bank_name = W200; }, ""},
    {"CJK in the concept", [](seller_profile&, qalo::bz::invoice& r) { r.concept = repeated("\xE6\x9D\xB1", 200); }, ""},
    {"CJK in the client", [](seller_profile&, qalo::bz::invoice& r) { r.client_ref = repeated("\xE4\xBA\xAC", 200); }, ""},
    {"CJK in the trading name",
     [](seller_profile& p, qalo::bz::invoice&) { p.trading_name = repeated("\xE4\xBA\xAC", 60); }, ""},
    {"words in the trading name", [](seller_profile& p, qalo::bz::invoice&) { p.trading_name = words200; }, ""},
    {"words in every seller line",
     [](seller_profile& p, qalo::bz::invoice&) {
       // The other optional lines are blanked so that these three texts share the 14 slots with
       // little else; the country and VAT number remain.
       p.legal_name = p.address_line1 = p.address_line2 = words200;
       p.address_line3 = p.address_line4 = p.postcode = "";
       p.company_number = p.email = p.phone = "";
     },
     ""},
    {"words in two client lines",
     [](seller_profile&, qalo::bz::invoice& r) { r.client_ref = r.cli_addr1 = words200; }, ""},
    {"words in the terms", [](seller_profile& p, qalo::bz::invoice&) { p.payment_terms = words200; }, ""},
    {"words in every payment line",
     [](seller_profile& p, qalo::bz::invoice&) { p.account_name = p.bank_name = p.payment_terms = words200; },
     "account_name: too long to fit the payment details (9 lines of 170 mm)"},
    {"W in the trading name", [](seller_profile& p, qalo::bz::invoice&) { p.trading_name = W200; },
     "trading_name: too long to fit the seller name (3 lines of 100 mm)"},
    {"W in every client line",
     [](seller_profile&, qalo::bz::invoice& r) { r.client_ref = r.cli_addr1 = W200; },
     "client_ref: too long to fit the client details (8 lines of 110 mm)"},
    {"words in every field",
     [](seller_profile& p, qalo::bz::invoice&) {
       p.legal_name = p.address_line1 = p.address_line2 = p.address_line3 = p.address_line4 = words200;
     },
     "legal_name: too long to fit the seller details (14 lines of 100 mm)"},
};

class TemplateFit : public ::testing::TestWithParam<fit_case> {};

// Renders the tool's template with the real converter and reads the word
// boxes back: every word lies inside the page, and no two words overlap.
TEST_P(TemplateFit, StaysOnThePageWithoutOverlapOrIsRefused) {
  seller_profile p = sample_profile();
  qalo::bz::invoice r = sample_record();
  GetParam().change(p, r);
  // The amounts are extreme on purpose of width: fourteen digits of pence, one of them negative,
  // print as long figures, and 1225 basis points give a label with two decimals.
  result<tool_tokens> t = make_tool_tokens(p, r, {99999999999999, -99999999999999, 1225});
  // Comparing the error with the expected text covers both outcomes: a refusal that should not
  // happen, and a page where a refusal was due. Past this point a failed result is an expected
  // one, so the test ends without rendering.
  ASSERT_EQ(t.error(), GetParam().refusal);
  if (!t.ok()) return;

  // Stays in scope to the end of the test, because the PDF inside it is read twice, for the word
  // boxes and for the text.
  testing::temp_dir dir;
  const std::string pdf = rendered_pdf(r, t.value(), dir);
  ASSERT_NE(pdf, "");
  double width = 0, height = 0;
  std::vector<word_box> words = words_of(pdf, width, height);
  // Guards the loops below, which would pass without checking anything if no words were read.
  ASSERT_GT(words.size(), 20u);
  // The margins of the page are 20 mm each side.
  const double margin = 20 * 72 / 25.4 - 0.5;
  // Boxes are in points: 20 mm is about 56.7, and half a point of tolerance makes the limit about
  // 56.2. The side margins are enforced, but vertically a word need only stay on the page.
  for (const auto& w : words) {
    EXPECT_GE(w.x0, margin) << w.text;
    EXPECT_LE(w.x1, width - margin) << w.text;
    EXPECT_GE(w.y0, 0) << w.text;
    EXPECT_LE(w.y1, height) << w.text;
  }
  // Boxes of neighbouring lines may touch; a real overlap is larger.
  const double slack = 0.3;
  // Starting j after i compares each pair once and never a word with itself.
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      const word_box& a = words[i];
      const word_box& b = words[j];
      // Boxes overlap only if they share more than the slack on both axes. Spans 10 to 30 and 25
      // to 40 share 30 - 25 = 5; words side by side on a row share height, but their horizontal
      // difference is not above the slack.
      bool overlap = std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > slack &&
                     std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > slack;
      EXPECT_FALSE(overlap) << "'" << a.text << "' and '" << b.text << "'";
    }
  }
  std::string text = testing::pdf_text(pdf);
  // Confirms that the long figures really reached the page, so the box checks were made with them
  // present.
  EXPECT_NE(text.find("VAT (12.25%)"), std::string::npos);
  EXPECT_NE(text.find("\xC2\xA3 -999999999999.99"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(LongAndWideTexts, TemplateFit, ::testing::ValuesIn(fit_cases),
                         [](const ::testing::TestParamInfo<fit_case>& info) {
                           std::string n;
                           // Test names may hold only letters, digits and underscores, so "W in
                           // the bank" becomes "W_in_the_bank". The cast matters because isalnum()
                           // is undefined for negative char values.
                           for (const char* c = info.param.name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return n;
                         });

}  // namespace
}  // namespace qalo::invoice_tool
