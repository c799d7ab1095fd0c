/*
 * Turns a priced invoice into the strings its page shows. make_view() walks the lines for the
 * table rows and the breakdown for the VAT summary, then adds the totals and the caller's texts.
 * Amounts are formatted here, not recomputed, so the page repeats the figures held in `priced`.
 */
#include "qalo-invoice/page/lines_view.h"

#include "qalo-invoice/input/amount_text.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/input/units.h"

namespace qalo::invoice_tool {
namespace {

// Quantities are in ten-thousandths, so 30000 in days reads "3 days" and 10000 reads "1 day". A
// unit code that find_unit() does not know gives the bare number instead of an error.
std::string quantity_text(const invoice_line& line) {
  std::string number = scaled_text(line.quantity, 4);
  const unit_info* unit = find_unit(line.unit);
  if (unit == nullptr || unit->code == default_unit) return number;
  return number + " " + std::string(line.quantity == ten_thousandths ? unit->singular : unit->plural);
}

std::string discount_text(std::int64_t basis_points) {
  return basis_points == 0 ? std::string() : "less " + rate_text(basis_points) + "%";
}

std::string row_vat_text(const line_vat& vat) {
  switch (vat.category) {
    case vat_category::zero_rated: return "0% (zero-rated)";
    case vat_category::exempt: return "exempt";
    case vat_category::standard: break;
  }
  return rate_text(vat.rate_basis_points) + "%";
}

std::string group_label(const vat_group& group) {
  switch (group.category) {
    case vat_category::zero_rated: return "zero-rated";
    case vat_category::exempt: return "exempt";  // the reason, which may be long, is in the details
    case vat_category::standard: break;
  }
  return rate_text(group.rate_basis_points) + "%";
}

}  // namespace

invoice_view make_view(const priced_invoice& priced, const view_details& details) {
  invoice_view view;
  // Nets are read by the line's index, so line_net_pence must hold an entry for each line, in the
  // same order.
  for (std::size_t i = 0; i < priced.lines.size(); ++i) {
    const invoice_line& line = priced.lines[i];
    view.rows.push_back({line.description, quantity_text(line), unit_price_text(line.unit_price),
                         row_vat_text(line.vat), money_text(priced.line_net_pence[i]),
                         details.discounts ? discount_text(line.discount_basis_points) : std::string()});
  }
  for (const vat_group& group : priced.breakdown) {
    view.vat_summary.push_back({group_label(group), money_text(group.net_pence), money_text(group.vat_pence)});
    // Reasons are gathered per exempt group, so lines sharing a group do not repeat theirs.
    if (group.category == vat_category::exempt) view.exemption_reasons.push_back(group.exempt_reason);
  }
  view.net_total = money_text(priced.net_pence);
  view.vat_total = money_text(priced.vat_pence);
  view.total = money_text(priced.total_pence);
  view.texts = details.texts;
  return view;
}

}  // namespace qalo::invoice_tool
