#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "qalo-invoice/io/result.h"
#include "qalo-invoice/page/invoice_view.h"
#include "qalo-invoice/page/text_fit.h"
#include "qalo-invoice/page/tool_tokens.h"

namespace qalo::invoice_tool {

// The line table of the tool's template: row lines on a page, and on the
// last page the rows end above the VAT summary and the totals: higher with
// the payment block under them, lower with the payment beside the VAT
// summary (a template with <:SIDE_PAYMENT_1:>).
constexpr std::size_t rows_per_page = 28;
constexpr std::size_t rows_on_last_page = 7;
constexpr std::size_t rows_on_roomy_last_page = 14;

// The payment block beside the VAT summary on a roomy last page.
constexpr block_layout side_payment_block{"payment details", 860, 9, 30, 22};

// The tokens that differ from page to page, for an invoice of one concept
// (its single page: the concept block and payment shown, the line table,
// its summary and the roomy last page hidden, every row, summary, details
// and side payment slot empty).
tool_tokens concept_page_tokens();

// The page tokens of `view`, one list per page, in page order. Each row's
// cells are wrapped to their column's width, its discount on lines of its
// own under the unit price, a row taking as many row lines as its tallest
// cell; rows go onto pages in order, never split, 28 row lines
// a page and at most 7 on the last, which alone shows the VAT summary, the
// totals and the payment (a row that leaves too few lines moves on, so the
// last page may hold no row). Given `side_payment` (the payment block fitted
// to side_payment_block), the last page is the roomy one instead: at most 14
// row lines, the payment in its side slots beside the VAT summary, the
// totals in their narrower box, the lower summary and payment hidden. "Page N of M" is on every page of an invoice of
// several pages. The details block (what a credit note credits, tax point,
// references, note, exemption reasons) is on every page. Fails naming the field, for a row that needs more
// than a page ("line 3: description: too long to fit the line table (28
// lines of 64 mm)"), a VAT summary of more than its 5 lines, or details that
// do not fit their block (fit_block()).
result<std::vector<tool_tokens>> make_page_tokens(const invoice_view& view,
                                                  const block_fit* side_payment = nullptr);

// Every token of every page of the invoice with lines `view`: those of
// make_tool_tokens() (the old tool tokens too, for a template that uses
// them), each page's from make_page_tokens() in their place. A template
// without the line table (no <:ROW_1_DESCRIPTION:>) is one page: what it
// shows is the record's concept and amounts. A template with the roomy last
// page (<:SIDE_PAYMENT_1:>) gets it when the payment fits side_payment_block,
// else the last page of 7 row lines, so that no invoice is refused for it.
// With `credit`, the pages of a credit note (make_tool_tokens()). Fails as
// those two do.
result<std::vector<tool_tokens>> make_invoice_pages(const seller_profile& profile, const qalo::bz::invoice& record,
                                                    const invoice_amounts& amounts, const invoice_view& view,
                                                    std::string_view template_svg,
                                                    const credit_page* credit = nullptr);

}  // namespace qalo::invoice_tool
