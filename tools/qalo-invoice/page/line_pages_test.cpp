/*
 * Checks how an invoice with lines is laid out on pages, by making page tokens from sample views
 * and comparing them with the expected texts. No SVG is drawn: each page is a list of (token,
 * text) pairs, turned into a map so that a test can look tokens up by name. The first tests call
 * make_page_tokens() directly and choose the last page's layout by passing or leaving out a fitted
 * payment block. The later ones go through make_invoice_pages(), where the template's text and the
 * seller's payment details decide the layout. The tests share no state, since each builds its own
 * views and changes its own copies.
 */
#include "qalo-invoice/page/line_pages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "qalo-invoice/page/sample_views.h"
#include "qalo-invoice/page/tool_template.h"

namespace qalo::invoice_tool {
namespace {

using token_map = std::map<std::string, std::string>;

// Building a map keeps one entry per token name, so a map smaller than its page means that a name
// occurs twice. Looking up an absent token with [] adds it with an empty text: a comparison with
// "" therefore also passes for a missing token, and sizes have to be compared before any lookup.
token_map as_map(const tool_tokens& t) { return token_map(t.begin(), t.end()); }

// The descriptions a page shows, one per non-empty row line.
std::vector<std::string> descriptions(const tool_tokens& page) {
  token_map m = as_map(page);
  std::vector<std::string> out;
  for (std::size_t k = 1; k <= rows_per_page; ++k) {
    // A row line with an empty description is skipped, such as one that holds only a discount. The
    // count equals the row lines in use only when every one of them has description text.
    const std::string& d = m["<:ROW_" + std::to_string(k) + "_DESCRIPTION:>"];
    if (!d.empty()) out.push_back(d);
  }
  return out;
}

// Rows of one line each go 28 to a page, at most 7 on the last, or 14 when
// the payment is beside the VAT summary; the rows that would crowd the
// totals move onto a page before it.
TEST(LinePages, RowsGoOntoPagesInOrder) {
  // Passed as already fitted, so fit_block() has no part in this test's payment. The 30 is the
  // text size in tenths of a millimetre, which the size token shows as "3".
  const block_fit side{{"Account name: Fenwick & Hale Joinery Ltd", "Payment reference: 16671"}, 30};
  struct {
    bool roomy;
    std::size_t lines;
    // The expected row count of each page, in page order; inside this struct the name hides the
    // constant rows_per_page. For example, 36 lines fill a page with 28 and leave 8, one more than
    // the lower last page takes, so one row moves to a page between them: 28, 1, 7. The roomy page
    // takes 14, so 120 lines end with the 8 left over after four full pages.
    std::vector<std::size_t> rows_per_page;
  } cases[] = {
      {false, 1, {1}},       {false, 7, {7}},          {false, 8, {1, 7}},       {false, 28, {21, 7}},
      {false, 29, {28, 1}},  {false, 35, {28, 7}},     {false, 36, {28, 1, 7}},
      {false, 120, {28, 28, 28, 28, 1, 7}},
      {true, 1, {1}},        {true, 8, {8}},           {true, 14, {14}},         {true, 15, {1, 14}},
      {true, 28, {14, 14}},  {true, 29, {28, 1}},      {true, 42, {28, 14}},     {true, 43, {28, 1, 14}},
      {true, 120, {28, 28, 28, 28, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + (c.roomy ? " lines, roomy" : " lines"));
    invoice_view v = samples::many_lines(c.lines);
    result<std::vector<tool_tokens>> pages = make_page_tokens(v, c.roomy ? &side : nullptr);
    ASSERT_EQ(pages.error(), "");
    ASSERT_EQ(pages.value().size(), c.rows_per_page.size());
    // The 1-based number of the next line expected. It runs on across the pages, so a row that is
    // lost, repeated or out of order shows up as a wrong description or a wrong final value.
    std::size_t next = 1;
    for (std::size_t p = 0; p < pages.value().size(); ++p) {
      const tool_tokens& page = pages.value()[p];
      std::vector<std::string> shown = descriptions(page);
      ASSERT_EQ(shown.size(), c.rows_per_page[p]) << "page " << p + 1;
      for (const std::string& d : shown) EXPECT_EQ(d, v.rows[next++ - 1].description);
      token_map m = as_map(page);
      const bool last = p + 1 == pages.value().size();
      const std::string page_of = c.rows_per_page.size() == 1
                                      ? ""
                                      : "Page " + std::to_string(p + 1) + " of " + std::to_string(c.rows_per_page.size());
      EXPECT_EQ(m["<:PAGE_OF:>"], page_of);
      EXPECT_EQ(m["<:TABLE_DISPLAY:>"], "inline");
      EXPECT_EQ(m["<:CONCEPT_DISPLAY:>"], "none");
      EXPECT_EQ(m["<:SUMMARY_DISPLAY:>"], last && !c.roomy ? "inline" : "none");
      EXPECT_EQ(m["<:PAYMENT_DISPLAY:>"], last && !c.roomy ? "inline" : "none");
      EXPECT_EQ(m["<:SIDE_SUMMARY_DISPLAY:>"], last && c.roomy ? "inline" : "none");
      EXPECT_EQ(m["<:SIDE_PAYMENT_1:>"], last && c.roomy ? side.lines[0] : "");
      EXPECT_EQ(m["<:SIDE_PAYMENT_2:>"], last && c.roomy ? side.lines[1] : "");
      EXPECT_EQ(m["<:SIDE_PAYMENT_3:>"], "");
      // The same on every page and in both layouts: without a payment block the size falls back to
      // that of side_payment_block, also 30 tenths.
      EXPECT_EQ(m["<:SIDE_PAYMENT_SIZE:>"], "3");
      EXPECT_EQ(m["<:GRAND_TOTAL:>"], last ? v.total : "");
      EXPECT_EQ(m["<:SUMMARY_1_RATE:>"], last ? "20%" : "");
    }
    EXPECT_EQ(next, c.lines + 1) << "every line once";
  }
}

// A description wider than its column wraps over row lines of its own, the
// other cells on the row's first line, and the row moves whole to the next
// page rather than being split.
TEST(LinePages, LongDescriptionsWrapAndRowsStayWhole) {
  invoice_view v = samples::many_lines(27);
  // The three words are too wide to share a line of the 64 mm column, so this row needs 3 row
  // lines. With the 26 rows before it that makes 29, one more than a page holds, and the whole row
  // starts page two. Its 3 lines are within the last page's 7, so no further page is made.
  v.rows[26].description = std::string(30, 'x') + " " + std::string(30, 'y') + " " + std::string(30, 'z');
  result<std::vector<tool_tokens>> pages = make_page_tokens(v);
  ASSERT_EQ(pages.error(), "");
  ASSERT_EQ(pages.value().size(), 2u);
  token_map first = as_map(pages.value()[0]);
  token_map last = as_map(pages.value()[1]);
  EXPECT_EQ(descriptions(pages.value()[0]).size(), 26u);
  EXPECT_EQ(last["<:ROW_1_DESCRIPTION:>"], std::string(30, 'x'));
  EXPECT_EQ(last["<:ROW_2_DESCRIPTION:>"], std::string(30, 'y'));
  EXPECT_EQ(last["<:ROW_3_DESCRIPTION:>"], std::string(30, 'z'));
  EXPECT_EQ(last["<:ROW_1_NET:>"], v.rows[26].net);
  EXPECT_EQ(last["<:ROW_2_NET:>"], "");
  EXPECT_EQ(last["<:ROW_4_DESCRIPTION:>"], "");
  EXPECT_EQ(first["<:ROW_27_DESCRIPTION:>"], "");
}

// A line's discount is read under its unit price, in the price column, on a
// row line of its own unless a taller cell already gives the row one.
TEST(LinePages, ADiscountGoesUnderTheUnitPrice) {
  const std::string wide(30, 'x');
  struct {
    const char* name;
    std::string description;
    std::string discount;
    std::vector<std::string> prices;  // the price column's lines of the row
    std::size_t next_row;             // the row line the next row starts on
  } cases[] = {
      {"no discount", "Shelf", "", {"\xC2\xA3" "12.35"}, 2},
      {"a line of its own", "Shelf", "less 10%", {"\xC2\xA3" "12.35", "less 10%"}, 3},
      {"beside a taller description", wide + " " + wide + " " + wide, "less 12.5%",
       {"\xC2\xA3" "12.35", "less 12.5%", ""}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    invoice_view v = samples::many_lines(2);
    v.rows[0].description = c.description;
    // The literal is split after the pound sign's two UTF-8 bytes because a hex escape takes in
    // every hex digit that follows it; written as one, "\xA312" would be read as a single escape.
    v.rows[0].unit_price = "\xC2\xA3" "12.35";
    v.rows[0].discount = c.discount;
    result<std::vector<tool_tokens>> pages = make_page_tokens(v);
    ASSERT_EQ(pages.error(), "");
    token_map m = as_map(pages.value()[0]);
    for (std::size_t k = 0; k < c.prices.size(); ++k) {
      EXPECT_EQ(m["<:ROW_" + std::to_string(k + 1) + "_PRICE:>"], c.prices[k]) << "row line " << k + 1;
    }
    // The row's other cells are on its first line only, as without a discount.
    EXPECT_EQ(m["<:ROW_1_NET:>"], v.rows[0].net);
    EXPECT_EQ(m["<:ROW_2_NET:>"], c.next_row == 2 ? v.rows[1].net : "");
    // The next row starts right after the tallest cell: at 3 when the discount adds a line to a
    // one-line row, at 4 when a three-line description already has room for the discount on its
    // second line.
    const std::string next = "<:ROW_" + std::to_string(c.next_row) + "_";
    EXPECT_EQ(m[next + "DESCRIPTION:>"], v.rows[1].description);
    EXPECT_EQ(m[next + "PRICE:>"], v.rows[1].unit_price);
  }
}

TEST(LinePages, DetailsAndTotals) {
  result<std::vector<tool_tokens>> pages = make_page_tokens(samples::joiner_week());
  ASSERT_EQ(pages.error(), "");
  ASSERT_EQ(pages.value().size(), 1u);
  token_map m = as_map(pages.value()[0]);
  const std::pair<const char*, const char*> expected[] = {
      {"<:DETAILS_1:>", "Tax point: 2026-12-12"},
      {"<:DETAILS_2:>", "Buyer reference: PO-4471"},
      {"<:DETAILS_3:>", "Order reference: Job"},
      {"<:DETAILS_4:>", "2026/118"},
      {"<:DETAILS_5:>", "Thank you for choosing us"},
      {"<:DETAILS_6:>", "for the refit."},
      {"<:DETAILS_7:>", ""},
      {"<:DETAILS_SIZE:>", "3.4"},
      {"<:ROW_2_QUANTITY:>", "14 metres"},
      {"<:ROW_2_PRICE:>", "\xC2\xA3" "12.40"},
      {"<:ROW_3_NET:>", "\xC2\xA3" "8.54"},
      {"<:ROW_5_VAT:>", "5%"},
      {"<:SUMMARY_2_RATE:>", "5%"},
      {"<:SUMMARY_2_NET:>", "\xC2\xA3" "89.99"},
      {"<:SUMMARY_2_VAT:>", "\xC2\xA3" "4.50"},
      {"<:SUMMARY_3_RATE:>", ""},
      {"<:NET_TOTAL:>", "\xC2\xA3" "978.38"},
      {"<:VAT_TOTAL:>", "\xC2\xA3" "182.18"},
      {"<:GRAND_TOTAL:>", "\xC2\xA3" "1,160.56"},
      {"<:TOTALS_SIZE:>", "4"},
      {"<:PAGE_OF:>", ""},
  };
  for (const auto& [token, value] : expected) {
    // Tested before the lookup, so that a token the page lacks is not taken for one with an empty
    // text.
    ASSERT_TRUE(m.count(token)) << token;
    EXPECT_EQ(m[token], value) << token;
  }

  invoice_view bare = samples::joiner_week();
  // With the texts cleared, their labels must go too: labelled() gives an empty text for an empty
  // value, so the exemption reason moves up to the first slot.
  bare.texts = {};
  bare.exemption_reasons = {"education (VAT Act 1994, Sch. 9 Group 6)"};
  token_map b = as_map(make_page_tokens(bare).value()[0]);
  EXPECT_EQ(b["<:DETAILS_1:>"], "Exempt from VAT:");
  EXPECT_EQ(b["<:DETAILS_2:>"], "education (VAT Act 1994,");
  EXPECT_EQ(b["<:DETAILS_3:>"], "Sch. 9 Group 6)");
  EXPECT_EQ(b["<:DETAILS_4:>"], "");
}

TEST(LinePages, WhatCannotFitIsRefusedNamingIt) {
  struct {
    const char* name;
    void (*change)(invoice_view&);
    const char* refusal;
  } cases[] = {
      {"description", [](invoice_view& v) { v.rows[2].description = std::string(2000, 'W'); },
       "line 3: description: too long to fit the line table (28 lines of 64 mm)"},
      {"quantity", [](invoice_view& v) { v.rows[0].quantity = std::string(400, '9'); },
       "line 1: quantity: too long to fit the line table (28 lines of 20 mm)"},
      {"summary",
       [](invoice_view& v) {
         // The sample has two rates of one line each; four more make 6 lines, over the summary's
         // 5. No label is too wide here, but vat_label is still named, as the first column wins
         // when all cells are equally tall.
         for (int i = 0; i < 4; ++i) v.vat_summary.push_back(v.vat_summary[0]);
       },
       "vat_label: too long to fit the VAT summary (5 lines of 26 mm)"},
      {"summary label", [](invoice_view& v) { v.vat_summary[1].label = "exempt: " + std::string(200, 'W'); },
       "vat_label: too long to fit the VAT summary (5 lines of 26 mm)"},
      {"total", [](invoice_view& v) { v.total = std::string(60, 'W'); },
       "total: too long to fit the totals (3 lines of 84 mm)"},
      {"note", [](invoice_view& v) { v.texts.note = std::string(300, 'W'); },
       "note: too long to fit the details (8 lines of 54 mm)"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so one change alone causes the refusal. This matters because the
    // details, totals and summary are fitted before the rows, and an earlier failure would hide a
    // later one.
    invoice_view v = samples::joiner_week();
    c.change(v);
    EXPECT_EQ(make_page_tokens(v).error(), c.refusal) << c.name;
  }
  // Beside the payment, the totals' box is narrower.
  invoice_view v = samples::joiner_week();
  // Twenty wide letters fit the 84 mm box but not the 70 mm one. This is the case for which
  // make_invoice_pages() tries again without the side payment when the roomy layout fails.
  v.total = std::string(20, 'W');
  EXPECT_EQ(make_page_tokens(v).error(), "");
  const block_fit side{{"Payment reference: 16671"}, 30};
  EXPECT_EQ(make_page_tokens(v, &side).error(), "total: too long to fit the totals (3 lines of 70 mm)");
}

// The page tokens take their place among the tool's tokens, once each; a
// template without the line table gets one page of the old tokens.
TEST(LinePages, InvoicePagesCarryTheToolTokens) {
  const auto profile = samples::sample_seller();
  const auto record = samples::sample_invoice();
  result<tool_tokens> old = make_tool_tokens(profile, record, samples::sample_amounts());
  ASSERT_EQ(old.error(), "");
  // The tool tokens already carry the one-concept values of the display tokens. The page's values
  // must therefore replace them by name; appending them would leave two entries for one token.
  EXPECT_EQ(as_map(old.value())["<:CONCEPT_DISPLAY:>"], "inline");
  EXPECT_EQ(as_map(old.value())["<:TABLE_DISPLAY:>"], "none");
  EXPECT_EQ(as_map(old.value())["<:SIDE_SUMMARY_DISPLAY:>"], "none");
  EXPECT_EQ(as_map(old.value())["<:PAYMENT_DISPLAY:>"], "inline");

  // Forty rows tell the two layouts apart: 28 and 12 fit on two pages when the last is roomy,
  // while the lower layout needs three.
  result<std::vector<tool_tokens>> lines = make_invoice_pages(profile, record, samples::sample_amounts(),
                                                              samples::many_lines(40), tool_template());
  ASSERT_EQ(lines.error(), "");
  ASSERT_EQ(lines.value().size(), 2u);
  for (const tool_tokens& page : lines.value()) {
    token_map m = as_map(page);
    EXPECT_EQ(m.size(), page.size()) << "each token once";
    EXPECT_EQ(m["<:CONCEPT_DISPLAY:>"], "none");
    EXPECT_EQ(m["<:SELLER_NAME_1:>"], "Fenwick & Hale");
    // Comes from the sample amounts, not from the view's totals, and so stays the same on every
    // page.
    EXPECT_EQ(m["<:SUBTOTAL_AMOUNT:>"], "\xC2\xA3 978.38");
  }
  token_map last = as_map(lines.value().back());
  EXPECT_EQ(last["<:SIDE_SUMMARY_DISPLAY:>"], "inline");
  const std::pair<const char*, const char*> side_payment[] = {
      {"<:SIDE_PAYMENT_1:>", "Account name: Fenwick & Hale Joinery Ltd"},
      {"<:SIDE_PAYMENT_2:>", "Sort code: 12-34-56 \xC2\xB7 Account number: 12345678"},
      {"<:SIDE_PAYMENT_3:>", "Payment due by 2027-01-17"},
      {"<:SIDE_PAYMENT_4:>", "Payment reference: 16671"},
      {"<:SIDE_PAYMENT_5:>", ""},
      {"<:SIDE_PAYMENT_SIZE:>", "3"},
      {"<:PAYMENT_TITLE:>", "PAYMENT DETAILS"},
  };
  for (const auto& [token, value] : side_payment) EXPECT_EQ(last[token], value) << token;

  result<std::vector<tool_tokens>> plain = make_invoice_pages(
      profile, record, samples::sample_amounts(), samples::many_lines(40), "<svg><text><:CONCEPT_1:></text></svg>");
  ASSERT_EQ(plain.error(), "");
  ASSERT_EQ(plain.value().size(), 1u);
  // Equal in order as well as in content: without the line table's first token the tool tokens are
  // returned before any row is laid out, and the 40 rows do not matter.
  EXPECT_EQ(plain.value()[0], old.value());
}

// The last page of 7 row lines stays for a copy of the template made
// before the payment went beside the VAT summary, and for a payment too
// long for the side: such an invoice is never refused for it.
TEST(LinePages, TheLowerLastPageWhenThePaymentCannotGoBeside) {
  std::string earlier(tool_template());
  const std::string side_token = "<:SIDE_PAYMENT_1:>";
  // Removing the first slot's token is enough, since make_invoice_pages() looks for that one alone
  // to decide whether a template has the roomy last page.
  for (std::size_t at = earlier.find(side_token); at != std::string::npos; at = earlier.find(side_token)) {
    earlier.erase(at, side_token.size());
  }
  seller_profile long_terms = samples::sample_seller();
  long_terms.bank_name = "Northern Counties Bank";
  long_terms.bic = "NWBKGB2L";
  // Makes the payment too long for the 9 lines of 86 mm beside the summary. That failure is not
  // passed on: it only leaves the side payment unset, which selects the lower layout.
  long_terms.payment_terms = std::string(190, 'W');
  struct {
    const char* name;
    seller_profile profile;
    std::string template_svg;
  } cases[] = {
      {"a template without the side payment", samples::sample_seller(), earlier},
      {"payment terms too long for the side", long_terms, std::string(tool_template())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    result<std::vector<tool_tokens>> pages = make_invoice_pages(c.profile, samples::sample_invoice(),
                                                                samples::sample_amounts(), samples::many_lines(40),
                                                                c.template_svg);
    ASSERT_EQ(pages.error(), "");
    // After 28 rows, 12 are left for a last page that takes 7, so 5 move to a page of their own:
    // 28, 5, 7.
    ASSERT_EQ(pages.value().size(), 3u);
    token_map last = as_map(pages.value().back());
    EXPECT_EQ(descriptions(pages.value().back()).size(), 7u);
    EXPECT_EQ(last["<:SUMMARY_DISPLAY:>"], "inline");
    EXPECT_EQ(last["<:PAYMENT_DISPLAY:>"], "inline");
    EXPECT_EQ(last["<:SIDE_SUMMARY_DISPLAY:>"], "none");
    EXPECT_EQ(last["<:SIDE_PAYMENT_1:>"], "");
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
