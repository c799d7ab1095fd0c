#pragma once
#include <string>

#include "qalo-invoice/input/line_totals.h"
#include "qalo-invoice/page/invoice_view.h"

namespace qalo::invoice_tool {

// What an invoice's page shows beside its lines and totals.
struct view_details {
  view_texts texts;
  // The rows show their lines' discounts; an invoice issued before pages
  // showed them is shown as it was.
  bool discounts = false;
};

// `priced` as the page shows it: each row's quantity with its unit's name
// ("3 days", "1 day", "14 metres"; the bare number for C62), its unit price
// by unit_price_text() and, with details.discounts, its discount's rate
// ("less 10%", "less 12.5%"), its VAT ("20%", "0% (zero-rated)", "exempt") and its
// net by money_text(); the breakdown labelled "20%", "zero-rated" and
// "exempt" (its reason, up to 200 characters, goes to the details block, once);
// the totals; and `details`.
invoice_view make_view(const priced_invoice& priced, const view_details& details);

}  // namespace qalo::invoice_tool
