#include "einvoice/document_sums.h"

#include <cstdint>
#include <optional>

#include "einvoice/decimal_text.h"

namespace qalo::invoice_tool::einvoice {
namespace {

// Rates in 10^-4 percent, so that a rate of 100% is 10^6.
constexpr int rate_places = 4;
constexpr std::int64_t percent_scale = 1000000;

std::int64_t rate_of(const invoice_line& line) {
  if (line.category != vat_category::standard) return 0;
  return scaled_decimal(line.vat_rate, rate_places).value_or(0);
}

}  // namespace

document_sums sums_of(const std::vector<invoice_line>& lines, const std::string& exemption_reason) {
  document_sums sums;
  std::vector<std::int64_t> rates;  // beside the breakdown, entry by entry
  for (const invoice_line& line : lines) {
    std::int64_t rate = rate_of(line);
    std::size_t at = 0;
    while (at < rates.size() && !(sums.vat_breakdown[at].category == line.category && rates[at] == rate)) ++at;
    if (at == rates.size()) {
      vat_subtotal entry;
      entry.category = line.category;
      entry.vat_rate = line.category == vat_category::standard ? line.vat_rate : std::string();
      if (line.category == vat_category::exempt) entry.exemption_reason = exemption_reason;
      sums.vat_breakdown.push_back(entry);
      rates.push_back(rate);
    }
    sums.vat_breakdown[at].taxable_pence += line.net_pence;
    sums.totals.line_total_pence += line.net_pence;
  }
  for (std::size_t i = 0; i < rates.size(); ++i) {
    vat_subtotal& entry = sums.vat_breakdown[i];
    entry.vat_pence = rounded_product(entry.taxable_pence, rates[i], percent_scale);
    sums.totals.vat_pence += entry.vat_pence;
  }
  document_totals& t = sums.totals;
  t.tax_exclusive_pence = t.line_total_pence;
  t.tax_inclusive_pence = t.tax_exclusive_pence + t.vat_pence;
  t.due_pence = t.tax_inclusive_pence;
  return sums;
}

}  // namespace qalo::invoice_tool::einvoice
