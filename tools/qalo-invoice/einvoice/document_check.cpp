#include "einvoice/document_check.h"

#include <cstdint>
#include <limits>

#include "einvoice/decimal_text.h"
#include "einvoice/iso_date.h"

namespace qalo::invoice_tool::einvoice {
namespace {

// Whether every character is one that an XML 1.0 document may hold. Any
// code point from U+0020 on is allowed except U+FFFE and U+FFFF; the UTF-8
// decoder below is strict (no overlong forms, no surrogates).
bool xml_text(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++p;
      continue;
    }
    int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (length == 0 || c > 0xF4 || end - p < length) return false;
    std::uint32_t code = c & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    std::uint32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
        code == 0xFFFF)
      return false;
    p += length;
  }
  return true;
}

bool all_digits(const std::string& text, std::size_t count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool country_code(const std::string& text) {
  return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z';
}

// Walks the fields in document order and keeps the first reason.
class checker {
 public:
  void text(const char* field, const std::string& value, bool required) {
    if (!reason_.empty()) return;
    if (required && value.empty())
      fail(field, "is empty");
    else if (!xml_text(value))
      fail(field, "is not UTF-8 text without control characters");
  }
  void address(const char* party, const party_address& a, std::size_t most_lines) {
    if (!reason_.empty()) return;
    std::string prefix(party);
    if (a.lines.empty() || a.lines.size() > most_lines) {
      fail((prefix + " address").c_str(),
           "has " + std::to_string(a.lines.size()) + " lines, not 1 to " + std::to_string(most_lines));
      return;
    }
    for (std::size_t i = 0; i < a.lines.size(); ++i)
      text((prefix + " address line " + std::to_string(i + 1)).c_str(), a.lines[i], true);
    text((prefix + " postcode").c_str(), a.postcode, false);
    if (reason_.empty() && !country_code(a.country_code))
      fail((prefix + " country code").c_str(), "\"" + a.country_code + "\" is not two capital letters");
  }
  void check(bool ok, const char* field, const std::string& why) {
    if (reason_.empty() && !ok) fail(field, why);
  }
  void set(std::string reason) {
    if (reason_.empty()) reason_ = std::move(reason);
  }
  const std::string& reason() const { return reason_; }

 private:
  void fail(const char* field, const std::string& why) { reason_ = std::string(field) + ": " + why; }
  std::string reason_;
};

}  // namespace

std::string check_document(const document& doc) {
  checker c;
  c.text("invoice number", doc.number, true);
  c.set(check_due_date(doc.issue_date, doc.due_date));
  c.check(doc.currency == "GBP", "currency", "\"" + doc.currency + "\" is not GBP");

  const seller_party& s = doc.seller;
  c.text("seller trading name", s.trading_name, false);
  c.text("seller legal name", s.legal_name, true);
  c.address("seller", s.address, 4);
  c.text("seller VAT number", s.vat_number, true);
  c.text("seller company number", s.company_number, false);
  c.text("seller email", s.email, false);
  c.text("seller phone", s.phone, false);

  c.text("buyer name", doc.buyer.name, true);
  c.address("buyer", doc.buyer.address, 3);

  c.text("item name", doc.item_name, true);
  c.check(is_plain_decimal(doc.vat_rate) && doc.vat_rate.find_first_not_of("0.") != std::string::npos,
          "VAT rate", "\"" + doc.vat_rate + "\" is not a decimal above zero");
  c.check(doc.net_pence >= 0, "net amount", "is negative");
  c.check(doc.vat_pence >= 0, "VAT amount", "is negative");
  c.check(doc.vat_pence >= 0 &&
              doc.net_pence <= std::numeric_limits<std::int64_t>::max() - doc.vat_pence &&
              doc.total_pence == doc.net_pence + doc.vat_pence,
          "total", "is not the net amount plus the VAT amount");

  const payment_account& p = doc.payment;
  c.text("account name", p.account_name, false);
  c.text("IBAN", p.iban, false);
  c.text("BIC", p.bic, false);
  if (p.iban.empty()) {
    c.check(all_digits(p.sort_code, 6), "sort code", "\"" + p.sort_code + "\" is not six digits");
    c.check(all_digits(p.account_number, 8), "account number",
            "\"" + p.account_number + "\" is not eight digits");
  }
  c.text("payment terms", p.terms, false);
  return c.reason();
}

}  // namespace qalo::invoice_tool::einvoice
