/*
 * Groups invoice lines by VAT category and numeric rate, then derives each group's VAT and the
 * document totals from the groups. sums_of() works in two passes: the first collects nets, the
 * second computes VAT once each group's net is complete. Amounts are whole pence and are added
 * through one clamping helper. order_by_rate() is a separate step that sorts a breakdown for
 * display and changes no amounts.
 */
#include "einvoice/document_sums.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "einvoice/decimal_text.h"

namespace qalo::invoice_tool::einvoice {
namespace {

// Rates in 10^-4 percent, so that a rate of 100% is 10^6.
constexpr int rate_places = 4;
constexpr std::int64_t percent_scale = 1000000;

// The rate of a line or breakdown entry.
template <typename with_rate>
std::int64_t rate_of(const with_rate& item) {
  // A rate written on any other category is ignored, so such lines group by category alone.
  if (item.category != vat_category::standard) return 0;
  return scaled_decimal(item.vat_rate, rate_places).value_or(0);
}

// Sums past the largest amount are held at it, for check_document() to
// refuse, rather than overflowing.
void add(std::int64_t& sum, std::int64_t pence) {
  // The 128-bit sum of two 64-bit values cannot overflow, so the range is tested before narrowing.
  __int128 total = static_cast<__int128>(sum) + pence;
  sum = total > INT64_MAX ? INT64_MAX : total < INT64_MIN ? INT64_MIN : static_cast<std::int64_t>(total);
}

}  // namespace

document_sums sums_of(const std::vector<invoice_line>& lines, const std::string& exemption_reason,
                      const std::vector<vat_subtotal>& given_vat) {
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
    add(sums.vat_breakdown[at].taxable_pence, line.net_pence);
    add(sums.totals.line_total_pence, line.net_pence);
  }
  // VAT is taken on the group's sum, not line by line, because rounding differs: three lines of 33
  // pence at 20% give 99 x 200000 / 1000000 = 19.8, so 20, where rounding each line's 6.6 to 7
  // would give 21.
  for (std::size_t i = 0; i < rates.size(); ++i) {
    vat_subtotal& entry = sums.vat_breakdown[i];
    entry.vat_pence = rounded_product(entry.taxable_pence, rates[i], percent_scale);
    for (const vat_subtotal& given : given_vat) {
      if (given.category != entry.category || rate_of(given) != rates[i]) continue;
      // The search goes on after a match, so the last matching entry decides.
      entry.vat_pence = given.vat_pence;
      entry.vat_given = true;
    }
    add(sums.totals.vat_pence, entry.vat_pence);
  }
  document_totals& t = sums.totals;
  t.tax_exclusive_pence = t.line_total_pence;
  t.tax_inclusive_pence = t.tax_exclusive_pence;
  add(t.tax_inclusive_pence, t.vat_pence);
  t.due_pence = t.tax_inclusive_pence;
  return sums;
}

void order_by_rate(std::vector<vat_subtotal>& breakdown) {
  auto rank = [](const vat_subtotal& entry) {
    return entry.category == vat_category::standard ? 0 : entry.category == vat_category::zero_rated ? 1 : 2;
  };
  std::stable_sort(breakdown.begin(), breakdown.end(), [&](const vat_subtotal& a, const vat_subtotal& b) {
    // Rank settles the order before rate does, and rates compare as numbers: "20" comes before
    // "5", which a text comparison would reverse.
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return rate_of(a) > rate_of(b);
  });
}

}  // namespace qalo::invoice_tool::einvoice
