/*
 * Supplies ready-made page views, a seller and a record with its amounts. The views are filled
 * directly instead of through make_view(), so nothing checks that rows and totals agree.
 * joiner_week(), sample_invoice() and sample_amounts() carry the same totals, and a change to one
 * has to be made in all three.
 */
#include "qalo-invoice/page/sample_views.h"

#include <algorithm>
#include <string>

#include "qalo-invoice/input/amount_text.h"

namespace qalo::invoice_tool::samples {

// Unit prices are in hundredths of a penny, the other amounts in pence. The 20% rows add up to
// 66000 + 17360 + 854 + 4625 = 88839, whose VAT of 17767.8 rounds to 17768; 5% of 8999 is 449.95,
// rounded to 450.
invoice_view joiner_week() {
  invoice_view v;
  v.rows = {
      {"Labour", "3 days", unit_price_text(2200000), "20%", money_text(66000), ""},
      {"Oak skirting", "14 metres", unit_price_text(124000), "20%", money_text(17360), ""},
      {"Screws, less 5%", "1", unit_price_text(89900), "20%", money_text(854), ""},
      {"Materials", "1", unit_price_text(462500), "20%", money_text(4625), ""},
      {"Children's car seat", "1", unit_price_text(899900), "5%", money_text(8999), ""},
  };
  v.vat_summary = {{"20%", money_text(88839), money_text(17768)}, {"5%", money_text(8999), money_text(450)}};
  v.net_total = money_text(97838);
  v.vat_total = money_text(18218);
  v.total = money_text(116056);
  v.texts.tax_point = "2026-12-12";
  v.texts.buyer_reference = "PO-4471";
  v.texts.order_reference = "Job 2026/118";
  v.texts.note = "Thank you for choosing us for the refit.";
  return v;
}

invoice_view many_lines(std::size_t lines) {
  invoice_view v;
  std::int64_t net_total = 0;
  for (std::size_t k = 1; k <= lines; ++k) {
    std::string number = std::to_string(k);
    // Pads to three digits, 7 becoming "007". The min() keeps the unsigned subtraction from
    // wrapping once k has four digits.
    number.insert(0, 3 - std::min<std::size_t>(3, number.size()), '0');
    const auto quantity = static_cast<std::int64_t>(k % 9 + 1);
    const auto price = static_cast<std::int64_t>(100 + k * 7);  // pence
    net_total += quantity * price;
    v.rows.push_back({"Line " + number + " of the refit: planed timber", std::to_string(quantity) + " metres",
                      unit_price_text(price * 100), "20%", money_text(quantity * price), ""});
  }
  // VAT is taken once on the summed net, so no rounding builds up from line to line.
  std::int64_t vat = vat_from_rate(net_total, 2000);
  v.vat_summary = {{"20%", money_text(net_total), money_text(vat)}};
  v.net_total = money_text(net_total);
  v.vat_total = money_text(vat);
  v.total = money_text(net_total + vat);
  return v;
}

seller_profile sample_seller() {
  seller_profile p;
  p.trading_name = "Fenwick & Hale";
  p.legal_name = "Fenwick & Hale Joinery Ltd";
  p.address_line1 = "Unit 4, Canal Wharf";
  p.address_line4 = "Leeds";
  p.postcode = "LS1 4AB";
  p.vat_number = "GB123456789";
  p.email = "accounts@fenwickhale.example";
  p.account_name = "Fenwick & Hale Joinery Ltd";
  p.sort_code = "12-34-56";
  p.account_number = "12345678";
  return p;
}

qalo::bz::invoice sample_invoice() {
  qalo::bz::invoice r;
  r.issue_date = "2026-12-18";
  r.due_date = "2027-01-17";
  r.client_ref = "Smith & Sons";
  r.cli_addr1 = "2 High Street";
  r.cli_addr2 = "York";
  r.cli_addr3 = "YO1 7HH";
  r.concept = "Refit of the hall";
  r.subtotal = 978.38;
  r.total_vat = 182.18;
  r.file_tag = "";
  r.id = 16671;
  r.total = 1160.56;
  r.closed = true;
  return r;
}

// The net mixes 20% and 5% goods, so no single rate is given.
invoice_amounts sample_amounts() { return {97838, 18218, std::nullopt}; }

}  // namespace qalo::invoice_tool::samples
