#pragma once
#include <string>
#include <vector>

namespace qalo::invoice_tool {

// An invoice with lines as the page shows it: every text ready to be read
// (money by money_text() and unit_price_text()), the arithmetic done before.

// One line of the invoice.
struct view_row {
  std::string description;
  std::string quantity;    // with the unit's name: "3 days", "14 metres", "1"
  std::string unit_price;  // "£220.00", "£0.1234"
  std::string vat;         // "20%", "0% (zero-rated)", "exempt"
  std::string net;         // "£660.00"
  std::string discount;    // "less 10%", shown under the unit price; "" without one
};

// The VAT of one (category, rate) of the invoice.
struct view_vat_total {
  std::string label;  // "20%", "5%", "zero-rated", "exempt: REASON"
  std::string net;
  std::string vat;
};

// The texts of an invoice's details block, in the block's order; an empty
// one is not shown, nor its label. A detail the page shows is a member
// here, filled where the page's view is made of an issued invoice.
struct view_texts {
  std::string credits;    // a credit note's: "Credits invoice 16672 of 2026-12-01: REASON"
  std::string tax_point;  // a date, "2026-12-12"
  std::string buyer_reference;
  std::string order_reference;
  std::string note;
};

struct invoice_view {
  std::vector<view_row> rows;  // 1 to 500
  std::vector<view_vat_total> vat_summary;
  std::string net_total;  // excluding VAT
  std::string vat_total;
  std::string total;  // including VAT
  view_texts texts;
  std::vector<std::string> exemption_reasons;  // of the exempt lines, each once
};

}  // namespace qalo::invoice_tool
