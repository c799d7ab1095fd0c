#include "qalo-invoice/page/line_pages.h"

#include <array>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "qalo-invoice/page/text_fit.h"

namespace qalo::invoice_tool {
namespace {

// A column of the template's line table or VAT summary: the field it shows
// (named in a refusal), the token's cell name and its width in tenths of a
// millimetre.
struct column {
  const char* field;
  const char* cell;
  int width_tenths;
};

// Matching invoice_template.svg; rows and summary are written at 3 mm.
constexpr int row_size_tenths = 30;
constexpr column row_columns[] = {
    {"description", "DESCRIPTION", 640}, {"quantity", "QUANTITY", 200}, {"unit_price", "PRICE", 240},
    {"vat", "VAT", 220},                 {"net", "NET", 220},
};
constexpr column summary_columns[] = {{"vat_label", "RATE", 260}, {"net", "NET", 200}, {"vat", "VAT", 200}};
constexpr std::size_t summary_lines = 5;
constexpr block_layout details_block{"details", 540, 8, 34, 22};
// Each total's label and amount share the 86 mm between x 100 and 186,
// with room between them; on the roomy last page the 74 mm between x 114
// and 188.
constexpr block_layout totals_block{"totals", 840, 3, 40, 22};
constexpr block_layout side_totals_block{"totals", 700, 3, 40, 22};

template <std::size_t N>
using cells = std::array<std::string, N>;

// A row wrapped into its lines, each line a text per column.
template <std::size_t N>
using wrapped = std::vector<cells<N>>;

std::string mm_text(int tenths) {
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "");
}

// A column's width in thousandths of an em of the text written in it.
long text_room(const column& c) { return static_cast<long>(c.width_tenths) * 1000 / row_size_tenths; }

// The lines of one row: each cell wrapped to its column, the row as tall as
// its tallest cell; `tallest` is the column needing the most lines.
template <std::size_t N>
wrapped<N> wrap_row(const cells<N>& texts, const column (&columns)[N], std::size_t& tallest) {
  wrapped<N> lines;
  tallest = 0;
  for (std::size_t c = 0; c < N; ++c) {
    std::vector<std::string> cell = wrap_text(texts[c], text_room(columns[c]));
    if (cell.size() > lines.size()) {
      lines.resize(cell.size());
      tallest = c;
    }
    for (std::size_t l = 0; l < cell.size(); ++l) lines[l][c] = std::move(cell[l]);
  }
  return lines;
}

// The lines of a row of the line table, as wrap_row(); a discount goes
// under the unit price it reduces, in the price column, its own lines.
wrapped<5> wrap_line_row(const view_row& r, std::size_t& tallest) {
  constexpr std::size_t price = 2;
  wrapped<5> lines = wrap_row(cells<5>{r.description, r.quantity, r.unit_price, r.vat, r.net}, row_columns, tallest);
  const long width = text_room(row_columns[price]);
  std::size_t at = wrap_text(r.unit_price, width).size();
  for (std::string& line : wrap_text(r.discount, width)) {
    if (at == lines.size()) {
      lines.emplace_back();
      tallest = price;
    }
    lines[at++][price] = std::move(line);
  }
  return lines;
}

// The `slots` numbered lines PREFIX_k_CELL of a table, `lines` first and
// empty after them.
template <std::size_t N>
void add_lines(const char* prefix, const wrapped<N>& lines, std::size_t slots, const column (&columns)[N],
               tool_tokens& out) {
  for (std::size_t k = 0; k < slots; ++k) {
    for (std::size_t c = 0; c < N; ++c) {
      out.emplace_back(std::string("<:") + prefix + "_" + std::to_string(k + 1) + "_" + columns[c].cell + ":>",
                       k < lines.size() ? lines[k][c] : std::string());
    }
  }
}

// What one page shows besides its header.
struct page_content {
  bool lines = false;  // the line table, else the concept block
  bool last = true;
  bool roomy = false;  // the payment beside the VAT summary
  std::string page_of;
  wrapped<5> rows;
};

// Everything of the view that is the same on every page.
struct shared_content {
  wrapped<3> summary;
  block_fit details;
  block_fit totals;
  block_fit side_payment;
  std::string net_total, vat_total, total;
};

const char* shown(bool yes) { return yes ? "inline" : "none"; }

tool_tokens page_tokens(const page_content& page, const shared_content& shared) {
  tool_tokens out;
  out.emplace_back("<:PAGE_OF:>", page.page_of);
  out.emplace_back("<:CONCEPT_DISPLAY:>", shown(!page.lines));
  out.emplace_back("<:TABLE_DISPLAY:>", shown(page.lines));
  const bool roomy_last = page.lines && page.last && page.roomy;
  out.emplace_back("<:SUMMARY_DISPLAY:>", shown(page.lines && page.last && !roomy_last));
  out.emplace_back("<:PAYMENT_DISPLAY:>", shown(page.last && !roomy_last));
  out.emplace_back("<:SIDE_SUMMARY_DISPLAY:>", shown(roomy_last));
  add_lines("ROW", page.rows, rows_per_page, row_columns, out);
  add_lines("SUMMARY", page.last ? shared.summary : wrapped<3>{}, summary_lines, summary_columns, out);
  for (std::size_t k = 0; k < details_block.lines; ++k) {
    out.emplace_back("<:DETAILS_" + std::to_string(k + 1) + ":>",
                     k < shared.details.lines.size() ? shared.details.lines[k] : std::string());
  }
  for (std::size_t k = 0; k < side_payment_block.lines; ++k) {
    out.emplace_back("<:SIDE_PAYMENT_" + std::to_string(k + 1) + ":>",
                     roomy_last && k < shared.side_payment.lines.size() ? shared.side_payment.lines[k] : std::string());
  }
  const int side_size =
      shared.side_payment.size_tenths != 0 ? shared.side_payment.size_tenths : side_payment_block.size_tenths;
  out.emplace_back("<:SIDE_PAYMENT_SIZE:>", mm_text(side_size));
  const int details_size = shared.details.size_tenths != 0 ? shared.details.size_tenths : details_block.size_tenths;
  const int totals_size = shared.totals.size_tenths != 0 ? shared.totals.size_tenths : totals_block.size_tenths;
  out.emplace_back("<:DETAILS_SIZE:>", mm_text(details_size));
  out.emplace_back("<:TOTALS_SIZE:>", mm_text(totals_size));
  out.emplace_back("<:NET_TOTAL:>", page.last ? shared.net_total : std::string());
  out.emplace_back("<:VAT_TOTAL:>", page.last ? shared.vat_total : std::string());
  out.emplace_back("<:GRAND_TOTAL:>", page.last ? shared.total : std::string());
  return out;
}

std::string labelled(const std::string& label, const std::string& value) {
  return value.empty() ? std::string() : label + value;
}

std::string too_long(const std::string& field, const char* what, std::size_t lines, int width_tenths) {
  return field + ": too long to fit the " + what + " (" + std::to_string(lines) + " lines of " +
         mm_text(width_tenths) + " mm)";
}

// What every page of `view` shares: its details, totals (beside the
// payment when `side_payment` is given) and VAT summary, fitted. Fails
// when one of them does not fit.
result<shared_content> shared_of(const invoice_view& view, const block_fit* side_payment) {
  shared_content shared;
  if (side_payment != nullptr) shared.side_payment = *side_payment;
  std::vector<block_item> details = {
      {"credits", view.texts.credits},
      {"tax_point", labelled("Tax point: ", view.texts.tax_point)},
      {"buyer_reference", labelled("Buyer reference: ", view.texts.buyer_reference)},
      {"order_reference", labelled("Order reference: ", view.texts.order_reference)},
      {"note", view.texts.note},
  };
  for (const std::string& reason : view.exemption_reasons) {
    details.push_back({"exemption_reason", labelled("Exempt from VAT: ", reason)});
  }
  result<block_fit> fitted_details = fit_block(details, details_block);
  if (!fitted_details.ok()) return failed{fitted_details.error()};
  shared.details = fitted_details.value();
  result<block_fit> fitted_totals = fit_block({{"net_total", "Total excluding VAT " + view.net_total},
                                               {"vat_total", "VAT " + view.vat_total},
                                               {"total", "Total including VAT " + view.total}},
                                              side_payment != nullptr ? side_totals_block : totals_block);
  if (!fitted_totals.ok()) return failed{fitted_totals.error()};
  shared.totals = fitted_totals.value();
  shared.net_total = view.net_total;
  shared.vat_total = view.vat_total;
  shared.total = view.total;
  for (const view_vat_total& rate : view.vat_summary) {
    std::size_t tallest = 0;
    wrapped<3> lines = wrap_row(cells<3>{rate.label, rate.net, rate.vat}, summary_columns, tallest);
    shared.summary.insert(shared.summary.end(), lines.begin(), lines.end());
    if (shared.summary.size() > summary_lines) {
      return failed{too_long(summary_columns[tallest].field, "VAT summary", summary_lines,
                             summary_columns[tallest].width_tenths)};
    }
  }
  return shared;
}

// A page of the line table: its rows, each wrapped.
using row_page = std::vector<wrapped<5>>;

// The rows onto pages of rows_per_page lines, in order, the last holding no
// more than `last_rows` lines, to leave room for the totals. Fails when a
// row is taller than a page.
result<std::vector<row_page>> row_pages(const std::vector<view_row>& rows, std::size_t last_rows) {
  std::vector<row_page> pages(1);
  std::vector<std::size_t> used(1, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::size_t tallest = 0;
    wrapped<5> lines = wrap_line_row(rows[i], tallest);
    if (lines.empty()) lines.resize(1);  // a row of empty cells still takes its line
    if (lines.size() > rows_per_page) {
      return failed{"line " + std::to_string(i + 1) + ": " +
                    too_long(row_columns[tallest].field, "line table", rows_per_page, row_columns[tallest].width_tenths)};
    }
    if (used.back() + lines.size() > rows_per_page) {
      pages.emplace_back();
      used.push_back(0);
    }
    used.back() += lines.size();
    pages.back().push_back(std::move(lines));
  }
  // The last page's first rows move onto a page of their own before it
  // until the rest fit above the totals.
  if (used.back() > last_rows) {
    row_page& last = pages.back();
    std::size_t moved = 0;
    while (used.back() > last_rows) {
      used.back() -= last[moved].size();
      ++moved;
    }
    row_page before(std::make_move_iterator(last.begin()),
                    std::make_move_iterator(last.begin() + static_cast<long>(moved)));
    last.erase(last.begin(), last.begin() + static_cast<long>(moved));
    pages.insert(pages.end() - 1, std::move(before));
  }
  return pages;
}

}  // namespace

tool_tokens concept_page_tokens() { return page_tokens(page_content{}, shared_content{}); }

result<std::vector<tool_tokens>> make_page_tokens(const invoice_view& view, const block_fit* side_payment) {
  result<shared_content> shared = shared_of(view, side_payment);
  if (!shared.ok()) return failed{shared.error()};
  const std::size_t last_rows = side_payment != nullptr ? rows_on_roomy_last_page : rows_on_last_page;
  result<std::vector<row_page>> pages = row_pages(view.rows, last_rows);
  if (!pages.ok()) return failed{pages.error()};
  const std::size_t count = pages.value().size();
  std::vector<tool_tokens> out;
  for (std::size_t p = 0; p < count; ++p) {
    page_content page;
    page.lines = true;
    page.last = p + 1 == count;
    page.roomy = side_payment != nullptr;
    if (count > 1) page.page_of = "Page " + std::to_string(p + 1) + " of " + std::to_string(count);
    for (wrapped<5>& row : pages.value()[p]) page.rows.insert(page.rows.end(), row.begin(), row.end());
    out.push_back(page_tokens(page, shared.value()));
  }
  return out;
}

result<std::vector<tool_tokens>> make_invoice_pages(const seller_profile& profile, const qalo::bz::invoice& record,
                                                    const invoice_amounts& amounts, const invoice_view& view,
                                                    std::string_view template_svg, const credit_page* credit) {
  result<tool_tokens> base = make_tool_tokens(profile, record, amounts, credit);
  if (!base.ok()) return failed{base.error()};
  if (template_svg.find("<:ROW_1_DESCRIPTION:>") == std::string_view::npos) {
    return std::vector<tool_tokens>{base.value()};
  }
  std::optional<block_fit> side;
  if (template_svg.find("<:SIDE_PAYMENT_1:>") != std::string_view::npos) {
    result<block_fit> fitted = fit_block(payment_items(profile, record, credit), side_payment_block);
    if (fitted.ok()) side = fitted.value();
  }
  result<std::vector<tool_tokens>> pages = make_page_tokens(view, side ? &*side : nullptr);
  if (side && !pages.ok()) pages = make_page_tokens(view);  // the narrower totals, or the lower layout
  if (!pages.ok()) return failed{pages.error()};
  std::vector<tool_tokens> out;
  for (const tool_tokens& page : pages.value()) {
    tool_tokens all = base.value();
    std::map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < all.size(); ++i) at[all[i].first] = i;
    for (const auto& [token, value] : page) {
      auto found = at.find(token);
      if (found != at.end()) {
        all[found->second].second = value;
      } else {
        all.emplace_back(token, value);
      }
    }
    out.push_back(std::move(all));
  }
  return out;
}

}  // namespace qalo::invoice_tool
