#pragma once
#include <string>
#include <vector>

#include "einvoice/document.h"

namespace qalo::invoice_tool::einvoice {

// The VAT breakdown and the totals of a document with `lines`, as
// check_document() wants them.
struct document_sums {
  std::vector<vat_subtotal> vat_breakdown;
  document_totals totals;
};

// One breakdown entry per category and rate of `lines`, in the order the
// lines first give them (rates compared as numbers, "20" = "20.0"), each
// with the sum of those lines' nets and, for S, its VAT: taxable x rate
// rounded to the nearest penny, a half penny up; the E entry takes
// `exemption_reason`. An entry of the category and rate of one of
// `given_vat` takes its VAT instead, and is vat_given. The totals are the
// sums of those. A line whose rate is not a decimal counts at rate 0, for
// check_document() to refuse.
document_sums sums_of(const std::vector<invoice_line>& lines, const std::string& exemption_reason,
                      const std::vector<vat_subtotal>& given_vat = {});

// `breakdown` in the order an invoice's page lists it: S entries by rate,
// highest first (compared as numbers), then Z, then E; entries that compare
// alike keep their order.
void order_by_rate(std::vector<vat_subtotal>& breakdown);

}  // namespace qalo::invoice_tool::einvoice
