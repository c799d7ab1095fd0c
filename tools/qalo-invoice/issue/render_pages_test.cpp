// Invoices with lines rendered through render_staged() by the real
// converter and read back with the real PDF tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <string_view>

#include "einvoice/pdf_attachment.h"
#include "einvoice/sample_documents.h"
#include "einvoice/writers.h"
#include "qalo-invoice/issue/render_stage.h"
#include "qalo-invoice/page/line_pages.h"
#include "qalo-invoice/page/sample_views.h"
#include "qalo-invoice/page/tool_template.h"
#include "tool_runner.h"

namespace qalo::invoice_tool {
namespace {

struct word_box {
  double x0, y0, x1, y1;
  std::string text;
};

struct page_words {
  double width = 0, height = 0;
  std::vector<word_box> words;
};

// Every page's words with their boxes, by pdftotext -bbox.
std::vector<page_words> pages_of(const std::string& pdf) {
  testing::run_result r = testing::run_program({"pdftotext", "-bbox", pdf, "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<page_words> pages;
  std::regex page("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">");
  std::regex word("<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>");
  std::size_t at = r.out.find("<page ");
  while (at != std::string::npos) {
    std::size_t end = r.out.find("</page>", at);
    std::string text = r.out.substr(at, end - at);
    std::smatch m;
    page_words p;
    if (std::regex_search(text, m, page)) {
      p.width = std::stod(m[1]);
      p.height = std::stod(m[2]);
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
      p.words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    }
    pages.push_back(std::move(p));
    at = r.out.find("<page ", end);
  }
  return pages;
}

// The text of page `page` (from 1), columns kept on their lines.
std::string page_text(const std::string& pdf, std::size_t page) {
  const std::string n = std::to_string(page);
  testing::run_result r = testing::run_program({"pdftotext", "-layout", "-f", n, "-l", n, pdf, "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

std::size_t page_count(const std::string& pdf) {
  testing::run_result r = testing::run_program({"pdfinfo", pdf});
  EXPECT_EQ(r.status, 0) << r.err;
  std::smatch m;
  std::regex pages("\nPages: +([0-9]+)\n");
  return std::regex_search(r.out, m, pages) ? std::stoul(m[1]) : 0;
}

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The line of `text` holding `piece`, "" when none does.
std::string line_with(const std::string& text, const std::string& piece) {
  std::size_t at = text.find(piece);
  if (at == std::string::npos) return "";
  std::size_t start = text.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, text.find('\n', at) - start);
}

class RenderPages : public ::testing::Test {
 protected:
  testing::temp_dir dir;
  home_paths paths{dir.path()};
  qalo::bz::invoice record = samples::sample_invoice();
  einvoice_texts einvoice;

  void SetUp() override {
    result<std::string> cii = einvoice::to_cii(einvoice::testing::plain_document());
    ASSERT_TRUE(cii.ok()) << cii.error();
    einvoice.wanted = true;
    einvoice.cii = einvoice.xml = cii.value();
  }

  std::vector<page_tokens> pages_for(const invoice_view& view, std::string_view template_svg = tool_template()) {
    result<std::vector<tool_tokens>> pages = make_invoice_pages(samples::sample_seller(), record,
                                                                samples::sample_amounts(), view, template_svg);
    EXPECT_EQ(pages.error(), "");
    return pages.ok() ? pages.value() : std::vector<page_tokens>{};
  }

  // Renders `view`; the PDF's path, "" on failure.
  std::string rendered(const invoice_view& view, render_mode mode = render_mode::pdf,
                       std::string_view template_svg = tool_template()) {
    invoice_outcome out =
        render_staged(record, pages_for(view, template_svg), std::string(template_svg), einvoice, paths, mode);
    EXPECT_TRUE(out.ok) << out.library_lines << (out.problems.empty() ? out.einvoice_error : out.problems[0]);
    return out.ok ? out.path : "";
  }
};

// The joiner's week: one page, every line's cells on its own line of the
// page, the VAT per rate and the totals, the details and no page number.
TEST_F(RenderPages, JoinerWeekOnOnePage) {
  const std::string pdf = rendered(samples::joiner_week());
  ASSERT_NE(pdf, "");
  ASSERT_EQ(page_count(pdf), 1u);
  const std::string text = page_text(pdf, 1);
  const char* rows[][5] = {
      {"Labour", "3 days", "\xC2\xA3" "220.00", "20%", "\xC2\xA3" "660.00"},
      {"Oak skirting", "14 metres", "\xC2\xA3" "12.40", "20%", "\xC2\xA3" "173.60"},
      {"Screws, less 5%", "1", "\xC2\xA3" "8.99", "20%", "\xC2\xA3" "8.54"},
      {"Materials", "1", "\xC2\xA3" "46.25", "20%", "\xC2\xA3" "46.25"},
      {"Children's car seat", "1", "\xC2\xA3" "89.99", "5%", "\xC2\xA3" "89.99"},
  };
  for (const auto& row : rows) {
    std::string line = line_with(text, row[0]);
    ASSERT_NE(line, "") << row[0];
    std::regex cells(std::string(row[0]) + " +" + row[1] + " +" + std::regex_replace(row[2], std::regex("\\."), "\\.") +
                     " +" + row[3] + " +" + std::regex_replace(row[4], std::regex("\\."), "\\."));
    EXPECT_TRUE(std::regex_search(line, cells)) << line;
  }
  EXPECT_NE(line_with(text, "Total excluding VAT").find("\xC2\xA3" "978.38"), std::string::npos) << text;
  EXPECT_NE(line_with(text, "Total including VAT").find("\xC2\xA3" "1,160.56"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("20% +\xC2\xA3" "888\\.39 +\xC2\xA3" "177\\.68"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("5% +\xC2\xA3" "89\\.99 +\xC2\xA3" "4\\.50"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\nVAT +\xC2\xA3" "182\\.18|VAT {3,}\xC2\xA3" "182\\.18"))) << text;
  for (const char* wanted : {"Tax point: 2026-12-12", "Buyer reference: PO-4471", "PAYMENT DETAILS", "16671"}) {
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted;
  }
  EXPECT_EQ(text.find("Page 1"), std::string::npos);
  EXPECT_EQ(text.find("Subtotal"), std::string::npos) << "the concept block is hidden";
  EXPECT_EQ(einvoice::read_attachment(pdf, einvoice::attachment_name).content, einvoice.cii);
}

// 120 lines over five pages of one PDF (28 row lines a page, 8 on the
// last): each line once, on one page, with its cells; the header and
// "Page N of 5" on every page; the VAT summary,
// totals and payment on the last only; every word inside the margins.
TEST_F(RenderPages, ManyLinesOverSeveralPages) {
  const invoice_view view = samples::many_lines(120);
  const std::string pdf = rendered(view);
  ASSERT_NE(pdf, "");
  const std::size_t pages = page_count(pdf);
  ASSERT_EQ(pages, 5u);
  std::vector<std::string> texts;
  for (std::size_t p = 1; p <= pages; ++p) texts.push_back(page_text(pdf, p));
  for (const view_row& row : view.rows) {
    std::size_t found = 0;
    for (const std::string& text : texts) {
      std::size_t n = count_of(text, row.description);
      found += n;
      if (n == 0) continue;
      std::string line = line_with(text, row.description);
      for (const std::string* cell : {&row.quantity, &row.unit_price, &row.vat, &row.net}) {
        EXPECT_NE(line.find(*cell), std::string::npos) << row.description << ": " << *cell << " in " << line;
      }
    }
    EXPECT_EQ(found, 1u) << row.description;
  }
  for (std::size_t p = 1; p <= pages; ++p) {
    const std::string& text = texts[p - 1];
    const bool last = p == pages;
    EXPECT_EQ(count_of(text, "Page " + std::to_string(p) + " of 5"), 1u) << "page " << p;
    for (const char* every : {"16671", "Unit price", "Fenwick & Hale", "Smith & Sons"}) {
      EXPECT_NE(text.find(every), std::string::npos) << every << " on page " << p;
    }
    for (const std::string& only_last : {std::string("Total including VAT"), std::string("VAT rate"),
                                         view.total, std::string("PAYMENT DETAILS")}) {
      EXPECT_EQ(text.find(only_last) != std::string::npos, last) << only_last << " on page " << p;
    }
  }
  // 20 mm at the sides, 10 mm at the top and the bottom.
  const double side = 20 * 72 / 25.4 - 0.5, edge = 10 * 72 / 25.4;
  std::vector<page_words> boxes = pages_of(pdf);
  ASSERT_EQ(boxes.size(), pages);
  for (std::size_t p = 0; p < boxes.size(); ++p) {
    ASSERT_GT(boxes[p].words.size(), 50u);
    for (const word_box& w : boxes[p].words) {
      EXPECT_GE(w.x0, side) << "page " << p + 1 << ": " << w.text;
      EXPECT_LE(w.x1, boxes[p].width - side) << "page " << p + 1 << ": " << w.text;
      EXPECT_GE(w.y0, edge) << "page " << p + 1 << ": " << w.text;
      EXPECT_LE(w.y1, boxes[p].height - edge) << "page " << p + 1 << ": " << w.text;
    }
  }
  EXPECT_EQ(einvoice::read_attachment(pdf, einvoice::attachment_name).content, einvoice.cii);
  EXPECT_TRUE(std::filesystem::exists(record.outbox_path(".page-5.svg")));
}

// The last page holds its row lines above the VAT summary, the totals and
// the payment, every word inside the margins and no two words on top of
// each other: 14 row lines with the payment beside the VAT summary, 7 with
// it under them in a copy of the template made before (no side payment).
TEST_F(RenderPages, TheLastPageHoldsItsRowsWithoutOverlap) {
  std::string earlier(tool_template());
  const std::string side_token = "<:SIDE_PAYMENT_1:>";
  for (std::size_t at = earlier.find(side_token); at != std::string::npos; at = earlier.find(side_token)) {
    earlier.erase(at, side_token.size());
  }
  struct {
    const char* name;
    std::string template_svg;
    std::size_t rows;
    double rows_end_mm;  // the rule under the rows
  } cases[] = {
      {"payment beside the VAT summary", std::string(tool_template()), 14, 211},
      {"payment under the VAT summary", earlier, 7, 182},
  };
  const double mm = 72 / 25.4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    invoice_view view = samples::many_lines(c.rows - 1);
    view.rows.back().description = "Supply and fitting of a solid oak staircase with turned balusters";
    view.rows.back().net = "\xC2\xA3" "9,999.99";
    const std::string pdf = rendered(view, render_mode::pdf, c.template_svg);
    ASSERT_NE(pdf, "");
    ASSERT_EQ(page_count(pdf), 1u) << "a row that wraps still fits";
    const std::string text = page_text(pdf, 1);
    for (const char* wanted : {"PAYMENT DETAILS", "Account name: Fenwick & Hale Joinery Ltd",
                               "Sort code: 12-34-56 \xC2\xB7 Account number: 12345678", "Payment reference: 16671",
                               "Total including VAT", "VAT rate", "balusters"}) {
      EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " in\n" << text;
    }
    std::vector<page_words> boxes = pages_of(pdf);
    ASSERT_EQ(boxes.size(), 1u);
    const page_words& page = boxes[0];
    const double side = 20 * mm - 0.5, edge = 10 * mm;
    double rows_bottom = 0, summary_top = page.height;
    for (const word_box& w : page.words) {
      EXPECT_GE(w.x0, side) << w.text;
      EXPECT_LE(w.x1, page.width - side) << w.text;
      EXPECT_GE(w.y0, edge) << w.text;
      EXPECT_LE(w.y1, page.height - edge) << w.text;
      if (w.text == "balusters" || w.text == "\xC2\xA3" "9,999.99") rows_bottom = std::max(rows_bottom, w.y1);
      if (w.text == "PAYMENT" || w.text == "rate") summary_top = std::min(summary_top, w.y0);
    }
    EXPECT_GT(rows_bottom, 0);
    EXPECT_LT(rows_bottom, c.rows_end_mm * mm) << "the last row line ends above the rule";
    EXPECT_GT(summary_top, c.rows_end_mm * mm) << "the summary and payment begin below it";
    for (std::size_t i = 0; i < page.words.size(); ++i) {
      for (std::size_t j = i + 1; j < page.words.size(); ++j) {
        const word_box& a = page.words[i];
        const word_box& b = page.words[j];
        const bool apart = a.x1 <= b.x0 + 0.2 || b.x1 <= a.x0 + 0.2 || a.y1 <= b.y0 + 0.2 || b.y1 <= a.y0 + 0.2;
        EXPECT_TRUE(apart) << "'" << a.text << "' and '" << b.text << "' overlap";
      }
    }
  }
}

// Descriptions that wrap stay inside their column and the page.
TEST_F(RenderPages, WrappedDescriptionsStayInTheirColumn) {
  invoice_view view = samples::many_lines(30);
  for (std::size_t k = 0; k < view.rows.size(); k += 3) {
    view.rows[k].description = "Supply and fitting of a solid oak staircase with turned balusters and a curved handrail " +
                               std::string(40, 'W');
  }
  const std::string pdf = rendered(view);
  ASSERT_NE(pdf, "");
  // The description column ends at 88 mm, where the quantities' column
  // (right-aligned at 110 mm) begins to be near.
  const double column_end = 88 * 72 / 25.4 + 0.5;
  for (const page_words& page : pages_of(pdf)) {
    for (const word_box& w : page.words) {
      if (w.text.find("WWW") != std::string::npos || w.text == "balusters" || w.text == "handrail") {
        EXPECT_LE(w.x1, column_end) << w.text;
      }
    }
  }
}

// Without a PDF every page is kept as an SVG: the first under the
// invoice's name, the others beside it with their page number.
TEST_F(RenderPages, SvgOnlyKeepsEveryPage) {
  invoice_outcome out = render_staged(record, pages_for(samples::many_lines(50)), std::string(tool_template()),
                                      einvoice_texts{}, paths, render_mode::svg_only);
  ASSERT_TRUE(out.ok) << out.library_lines;
  EXPECT_EQ(out.path, paths.outbox + "/invoice__16671_2027-01-17.svg");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(paths.outbox)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {"invoice__16671_2027-01-17.page-2.svg", "invoice__16671_2027-01-17.page-3.svg",
                                             "invoice__16671_2027-01-17.svg"};
  EXPECT_EQ(names, expected);
  for (const std::string& name : names) {
    testing::run_result lint = testing::run_program({"xmllint", "--noout", paths.outbox + "/" + name});
    EXPECT_EQ(lint.status, 0) << name << ": " << lint.err;
  }
  EXPECT_NE(testing::read_file(paths.outbox + "/" + names[1]).value_or("").find("Page 3 of 3"), std::string::npos);
}

// A converter that fails leaves no file under a final name, and what it
// said is in the one line naming the PDF.
TEST_F(RenderPages, ConverterFailureIsToldWithWhatItSaid) {
  testing::temp_dir bin;
  testing::write_converter(bin.path(), "#!/bin/sh\necho 'cannot read page' >&2\necho second line >&2\nexit 3\n");
  const char* old = std::getenv("PATH");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("PATH", (bin.path() + ":" + saved).c_str(), 1);
  invoice_outcome out = render_staged(record, pages_for(samples::many_lines(50)), std::string(tool_template()),
                                      einvoice, paths, render_mode::pdf);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(out.ok);
  ASSERT_EQ(out.problems.size(), 1u);
  EXPECT_EQ(out.problems[0], paths.outbox + "/invoice__16671_2027-01-17.pdf: rsvg-convert exited with status 3: "
                                            "cannot read page; second line");
  for (const auto& entry : std::filesystem::directory_iterator(paths.outbox)) ADD_FAILURE() << entry.path();
}

}  // namespace
}  // namespace qalo::invoice_tool
