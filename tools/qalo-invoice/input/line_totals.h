#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qalo-invoice/input/invoice_lines.h"
#include "qalo-invoice/input/vat_by_rate.h"

// The sums of an invoice of lines, exact in integers.
namespace qalo::invoice_tool {

// The most lines one invoice may have.
constexpr std::size_t max_lines = 500;

// The lines of one VAT category and rate, summed: what the VAT breakdown
// of an invoice shows and its e-invoice carries.
struct vat_group {
  vat_category category = vat_category::standard;
  std::int64_t rate_basis_points = 0;  // 0 for zero-rated and exempt
  std::string exempt_reason;           // exempt only
  std::int64_t net_pence = 0;          // the sum of the lines' nets
  std::int64_t vat_pence = 0;

  bool operator==(const vat_group& o) const {
    return category == o.category && rate_basis_points == o.rate_basis_points && exempt_reason == o.exempt_reason &&
           net_pence == o.net_pence && vat_pence == o.vat_pence;
  }
};

// An invoice of lines, priced. The breakdown is in a stable order:
// standard-rated groups by rate, highest first, then zero-rated, then
// exempt; a category's group is there only when a line is in it.
struct priced_invoice {
  std::vector<invoice_line> lines;
  std::vector<std::int64_t> line_net_pence;  // one per line
  std::vector<vat_group> breakdown;
  std::int64_t net_pence = 0;    // the sum of the line nets: the record's subtotal
  std::int64_t vat_pence = 0;    // the sum of the groups' VAT: the record's total_vat
  std::int64_t total_pence = 0;  // net + VAT
};

// The net of a line in pence: quantity x unit price (in units of 10^-8
// pounds), less the discount (x (10000 - basis points), now in 10^-12
// pounds), rounded once to the penny, half away from zero, in 128-bit
// arithmetic, so nothing is rounded twice and nothing overflows. Beyond
// max_pence it is max_pence + 1, which every caller refuses.
std::int64_t line_net(const invoice_line& line);

// Prices `lines`: each line's net (line_net()), then per VAT category and
// rate the VAT of the sum of its nets (vat_from_rate(), rounded half away
// from zero; a line with a fixed VAT, the old form's, has that VAT), the
// invoice's VAT the sum of those, and the total. Refused, with every
// problem found (line problems name the line; the others line 0):
//   no lines, or more than max_lines;
//   a line whose net rounds to 0.00 (net_rounds_to_zero());
//   a line's net, the net total, the VAT or the total above max_pence;
//   exempt lines with different reasons;
//   a fixed VAT on an invoice of more than one line;
//   a VAT totalling 0, which the invoice library refuses (vat_totals_zero()).
struct priced_result {
  priced_invoice invoice;
  std::vector<line_problem> problems;  // empty when the invoice is good
};
priced_result price_invoice(const std::vector<invoice_line>& lines);

// `invoice` with the VAT of its standard-rated groups at the rates of
// `given` set to those amounts rather than the rate of their nets (a credit
// note's that takes the last of a rate takes what is left of the invoice's
// VAT there), its VAT and total summed again. False, with `invoice` as it
// was, when a rate of `given` is none of its groups'.
bool give_vat(priced_invoice& invoice, const vat_by_rate& given);

}  // namespace qalo::invoice_tool
