#include "einvoice/sample_documents.h"

namespace qalo::invoice_tool::einvoice::testing {

document plain_document() {
  document d;
  d.number = "16671";
  d.issue_date = "2026-12-18";
  d.due_date = "2027-01-17";
  d.seller.trading_name = "Bramble Design";
  d.seller.legal_name = "Bramble Design Ltd";
  d.seller.address = {{"12 High Street", "Leeds"}, "LS1 4AB", "GB"};
  d.seller.vat_number = "GB123456789";
  d.seller.company_number = "01234567";
  d.seller.email = "accounts@bramble.example";
  d.seller.phone = "+44 113 496 0000";
  d.buyer.name = "Hollin Foods plc";
  d.buyer.address = {{"4 Mill Lane", "York"}, "", "GB"};
  d.item_name = "Label design, December";
  d.net_pence = 10000;
  d.vat_rate = "20";
  d.vat_pence = 2000;
  d.total_pence = 12000;
  d.payment.account_name = "Bramble Design Ltd";
  d.payment.iban = "GB29NWBK60161331926819";
  d.payment.bic = "NWBKGB2L";
  d.payment.terms = "30 days net";
  return d;
}

std::string hostile_text(const std::string& seed, std::size_t length) {
  static const std::string pattern = "& \"quoted\" 'single' <tag> Zürich Łódź ";
  std::string text;
  std::size_t characters = 0;
  // Whole UTF-8 sequences, counted as one character each.
  auto append = [&](const std::string& from) {
    for (std::size_t i = 0; i < from.size() && characters < length;) {
      std::size_t end = i + 1;
      while (end < from.size() && (static_cast<unsigned char>(from[end]) & 0xC0) == 0x80) ++end;
      text.append(from, i, end - i);
      ++characters;
      i = end;
    }
  };
  append(seed + " ");
  while (characters < length) append(pattern);
  return text;
}

namespace {

// VAT rounded half up from the exact product of pence and a rate given in
// tenths of a percent.
std::int64_t vat_of(std::int64_t net, std::int64_t rate_tenths) {
  return (net * rate_tenths + 500) / 1000;
}

document with_amounts(document d, std::int64_t net, const std::string& rate, std::int64_t rate_tenths) {
  d.net_pence = net;
  d.vat_rate = rate;
  d.vat_pence = vat_of(net, rate_tenths);
  d.total_pence = d.net_pence + d.vat_pence;
  return d;
}

// Every text field set to a hostile text of `length` bytes.
document hostile(document d, std::size_t length) {
  auto h = [length](const char* seed) { return hostile_text(seed, length); };
  d.number = h("N");
  d.seller.trading_name = h("trading");
  d.seller.legal_name = h("legal");
  d.seller.address.lines = {h("s1"), h("s2"), h("s3"), h("town")};
  d.seller.address.postcode = h("pc");
  d.seller.vat_number = h("GB");
  d.seller.company_number = h("co");
  d.seller.email = h("mail");
  d.seller.phone = h("tel");
  d.buyer.name = h("buyer");
  d.buyer.address.lines = {h("b1"), h("b2"), h("btown")};
  d.item_name = h("item");
  d.payment.account_name = h("acct");
  d.payment.iban = h("GB");
  d.payment.bic = h("BIC");
  d.payment.terms = h("terms");
  return d;
}

document sort_code(document d) {
  d.payment.iban.clear();
  d.payment.bic.clear();
  d.payment.sort_code = "601613";
  d.payment.account_number = "31926819";
  return d;
}

document lines(document d, std::size_t seller_lines, std::size_t buyer_lines) {
  static const std::vector<std::string> seller = {"Unit 3", "Canal Wharf", "Holbeck", "Leeds"};
  static const std::vector<std::string> buyer = {"Hollin House", "4 Mill Lane", "York"};
  d.seller.address.lines.assign(seller.end() - static_cast<long>(seller_lines), seller.end());
  d.buyer.address.lines.assign(buyer.end() - static_cast<long>(buyer_lines), buyer.end());
  return d;
}

}  // namespace

std::vector<named_document> validation_table() {
  document p = plain_document();
  return {
      {"rate20_penny", with_amounts(p, 1, "20", 200)},
      {"rate5_hundred", with_amounts(p, 10000, "5", 50)},
      {"rate17_5_odd", with_amounts(p, 12345, "17.5", 175)},
      {"rate20_largest", with_amounts(p, 999999999, "20", 200)},
      {"rate17_5_largest_total", with_amounts(p, 851063821, "17.5", 175)},
      {"hostile_short", hostile(with_amounts(p, 4999, "20", 200), 40)},
      {"hostile_200", hostile(with_amounts(p, 250050, "17.5", 175), 200)},
      {"hostile_200_sort_code", sort_code(hostile(with_amounts(p, 77, "5", 50), 200))},
      {"lines_1_1", lines(p, 1, 1)},
      {"lines_2_2", lines(p, 2, 2)},
      {"lines_3_3", lines(p, 3, 3)},
      {"lines_4_3_sort_code", sort_code(lines(p, 4, 3))},
      {"sort_code_no_extras", [&] {
         document d = sort_code(p);
         d.payment.account_name.clear();
         d.payment.terms.clear();
         d.seller.trading_name.clear();
         d.seller.company_number.clear();
         d.seller.email.clear();
         d.seller.phone.clear();
         return d;
       }()},
  };
}

}  // namespace qalo::invoice_tool::einvoice::testing
