/*
 * Turns invoice lines into exact penny amounts: nets per line, sums per VAT category and rate, VAT
 * per group, then the invoice totals. price_invoice() calls line_net() for each line, gathers the
 * nets into the breakdown, and works out VAT only once the lines and the net total have passed
 * their checks. Problems are collected rather than thrown, so its result may hold a partly filled
 * invoice beside them. give_vat() later replaces group VAT in an invoice that already has its
 * breakdown and net.
 */
#include "qalo-invoice/input/line_totals.h"

#include <algorithm>

namespace qalo::invoice_tool {
namespace {

using wide = __int128;

// Where a group goes in the breakdown: standard by rate, highest first,
// then zero-rated, then exempt.
bool comes_before(const vat_group& a, const vat_group& b) {
  auto rank = [](vat_category c) { return c == vat_category::standard ? 0 : c == vat_category::zero_rated ? 1 : 2; };
  if (rank(a.category) != rank(b.category)) return rank(a.category) < rank(b.category);
  return a.rate_basis_points > b.rate_basis_points;
}

// The exempt reason is not compared, so exempt lines share one group that keeps the first line's
// reason; price_invoice() refuses the invoice when the reasons differ.
bool same_group(const vat_group& g, const line_vat& vat) {
  return g.category == vat.category && g.rate_basis_points == vat.rate_basis_points;
}

}  // namespace

// Quantity and unit price both carry 4 decimals. For example 0.5 x 0.01 without discount is 5000 x
// 100 x 10000 = 5 x 10^9, exactly half the divisor of 10^10, and so becomes 1 penny.
std::int64_t line_net(const invoice_line& line) {
  const wide product = wide(line.quantity) * line.unit_price * (10000 - line.discount_basis_points);
  const wide divisor = wide(10000) * 10000 * 10000 / 100;  // 10^-12 pounds in a penny
  // Rounding works on the magnitude because integer division cuts towards zero; the sign goes back
  // on at the end.
  const wide magnitude = product < 0 ? -product : product;
  const wide pence = (magnitude + divisor / 2) / divisor;
  // Checked while still 128 bits wide, before the cast could cut the value. The result is positive
  // even for a hugely negative product.
  if (pence > max_pence) return max_pence + 1;
  return static_cast<std::int64_t>(product < 0 ? -pence : pence);
}

priced_result price_invoice(const std::vector<invoice_line>& lines) {
  priced_result out;
  priced_invoice& invoice = out.invoice;
  std::vector<line_problem>& problems = out.problems;
  invoice.lines = lines;
  if (lines.empty()) problems.push_back({0, "", reason::no_lines()});
  if (lines.size() > max_lines) problems.push_back({0, "", reason::too_many_lines(lines.size())});
  // Stops before the loop, which bounds the sums below to max_lines nets.
  if (!problems.empty()) return out;

  wide net_total = 0;
  bool any_fixed = false, any_standard = false, reasons_differ = false;
  // Points into the caller's `lines`, which stay unchanged during the call; null until the first
  // exempt line is met.
  const std::string* exempt_reason = nullptr;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const invoice_line& line = lines[i];
    const std::int64_t net = line_net(line);
    invoice.line_net_pence.push_back(net);
    if (net == 0) {
      problems.push_back({i + 1, "", reason::net_rounds_to_zero(scaled_text(line.quantity, 4), scaled_text(line.unit_price, 4))});
    } else if (net > max_pence || net < -max_pence) {
      problems.push_back({i + 1, "", reason::above_max("the net")});
    }
    net_total += net;
    any_fixed = any_fixed || line.vat.fixed_vat_pence.has_value();
    any_standard = any_standard || line.vat.category == vat_category::standard;
    if (line.vat.category == vat_category::exempt) {
      if (!exempt_reason) exempt_reason = &line.vat.exempt_reason;
      reasons_differ = reasons_differ || *exempt_reason != line.vat.exempt_reason;
    }
    auto group = std::find_if(invoice.breakdown.begin(), invoice.breakdown.end(),
                              [&](const vat_group& g) { return same_group(g, line.vat); });
    if (group == invoice.breakdown.end()) {
      invoice.breakdown.push_back({line.vat.category, line.vat.rate_basis_points, line.vat.exempt_reason, 0, 0});
      // push_back() may move the vector's storage, so the iterator is taken afresh.
      group = invoice.breakdown.end() - 1;
    }
    group->net_pence += net;  // within 500 x (max_pence + 1): no overflow
  }
  if (reasons_differ) problems.push_back({0, "", reason::exempt_reasons_differ()});
  if (any_fixed && lines.size() > 1) problems.push_back({0, "", reason::fixed_vat_with_lines()});
  // Nets that are out of range have been added as max_pence + 1, so the sums mean nothing once a
  // line was refused.
  if (!problems.empty()) return out;
  if (net_total > max_pence || net_total < -max_pence) {
    problems.push_back({0, "", reason::above_max("the net total")});
    return out;
  }

  std::stable_sort(invoice.breakdown.begin(), invoice.breakdown.end(), comes_before);
  std::int64_t vat_total = 0;
  for (vat_group& group : invoice.breakdown) {
    if (group.category == vat_category::standard) {
      // With any_fixed set there is exactly one line here, as more were refused above, so the
      // front line is the one holding the amount.
      group.vat_pence = any_fixed ? *lines.front().vat.fixed_vat_pence
                                  : vat_from_rate(group.net_pence, group.rate_basis_points);
    }
    vat_total += group.vat_pence;  // each within max_pence: no overflow
  }
  invoice.net_pence = static_cast<std::int64_t>(net_total);
  invoice.vat_pence = vat_total;
  invoice.total_pence = invoice.net_pence + vat_total;
  // At most one of these is reported. The VAT can be zero even with a standard-rated line: a net
  // of 0.01 at 20% is 0.2 pence, which rounds to 0.
  if (vat_total > max_pence || vat_total < -max_pence) {
    problems.push_back({0, "", reason::above_max("the VAT")});
  } else if (invoice.total_pence > max_pence || invoice.total_pence < -max_pence) {
    problems.push_back({0, "", reason::above_max("the total")});
  } else if (vat_total == 0) {
    problems.push_back({0, "", reason::vat_totals_zero(any_standard)});
  }
  return out;
}

bool give_vat(priced_invoice& invoice, const vat_by_rate& given) {
  if (given.empty()) return true;
  // Changes go to a copy, so that a rate without a group leaves the invoice untouched.
  std::vector<vat_group> breakdown = invoice.breakdown;
  std::size_t found = 0;
  for (vat_group& group : breakdown) {
    if (group.category != vat_category::standard) continue;
    auto vat = given.find(group.rate_basis_points);
    if (vat == given.end()) continue;
    group.vat_pence = vat->second;
    ++found;
  }
  // price_invoice() makes one standard group per rate, so the counts agree only when every given
  // rate found its group.
  if (found != given.size()) return false;
  invoice.breakdown = std::move(breakdown);
  invoice.vat_pence = 0;
  for (const vat_group& group : invoice.breakdown) invoice.vat_pence += group.vat_pence;
  invoice.total_pence = invoice.net_pence + invoice.vat_pence;
  return true;
}

}  // namespace qalo::invoice_tool
