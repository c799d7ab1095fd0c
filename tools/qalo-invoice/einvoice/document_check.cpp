/*
 * Checks an invoice or credit note field by field and gives back the first fault as one line of
 * text, or an empty string when none is found. A single checker object is handed through the
 * helper functions and holds that first reason; once it is set, later checks leave it alone.
 * Decimal texts are parsed to integers in 10^-4 units, amounts are whole pence, and the two are
 * compared by exact integer arithmetic. Lines come before the breakdown and the breakdown before
 * the totals, because the breakdown needs one key per line. The Peppol check runs the general one
 * first and adds its own needs afterwards.
 */
#include "einvoice/document_check.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "einvoice/decimal_text.h"
#include "qalo-invoice/base/address_schemes.h"
#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool::einvoice {
namespace {

// Whether every character is one that an XML 1.0 document may hold. Any
// code point from U+0020 on is allowed except U+FFFE and U+FFFF; the UTF-8
// decoder below is strict (no overlong forms, no surrogates).
bool xml_text(const std::string& text) {
  // Bytes are read as unsigned char. Where plain char is signed, a byte such as 0xC3 would widen
  // to a huge value, fail the range tests below and make every non-ASCII text refused.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++p;
      continue;
    }
    // 0x80 to 0xBF are continuation bytes and cannot start a character, and 0xC0 and 0xC1 could
    // only start an overlong form, so these all get length 0.
    int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    // The remaining length is tested before p[i] is read: a text ending in 0xC3 has one byte left
    // where two are needed.
    if (length == 0 || c > 0xF4 || end - p < length) return false;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // For C3 A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    std::uint32_t code = c & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    // A code point below the smallest one that needs this length is an overlong form: E0 80 BC
    // decodes to 0x3C, under 0x800, and is refused.
    std::uint32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // A lead byte of 0xF4 can still run past the end of Unicode: F4 90 80 80 decodes to 0x110000.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
        code == 0xFFFF)
      return false;
    p += length;
  }
  return true;
}

// The length must match exactly, so separators or blanks around the digits are refused too.
bool all_digits(const std::string& text, std::size_t count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Tests the shape alone; "ZZ" passes. The size comes first because it guards the two index reads.
bool country_code(const std::string& text) {
  return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z';
}

// Walks the fields in document order and keeps the first reason.
class checker {
 public:
  // An optional field may be empty but is still held to the character rule when it has content.
  // "Empty" means no bytes at all, so a single space satisfies a required field.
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
    // Both syntaxes hold three street lines beside the town.
    if (!a.town.empty() && most_lines > 3) most_lines = 3;
    // most_lines may have been lowered just above, and the message prints the lowered limit: four
    // lines beside a town give "not 1 to 3".
    if (a.lines.empty() || a.lines.size() > most_lines) {
      fail((prefix + " address").c_str(),
           "has " + std::to_string(a.lines.size()) + " lines, not 1 to " + std::to_string(most_lines));
      return;
    }
    // An address line may not be empty even when others are filled, and the message counts lines
    // from 1.
    for (std::size_t i = 0; i < a.lines.size(); ++i)
      text((prefix + " address line " + std::to_string(i + 1)).c_str(), a.lines[i], true);
    text((prefix + " town").c_str(), a.town, false);
    text((prefix + " postcode").c_str(), a.postcode, false);
    // fail() overwrites without looking, so the earlier reason is tested here; otherwise a bad
    // country code would replace a bad town or postcode.
    if (reason_.empty() && !country_code(a.country_code))
      fail((prefix + " country code").c_str(), "\"" + a.country_code + "\" is not two capital letters");
  }
  // `party` is "seller" or "buyer".
  void endpoint(const char* party, const electronic_address& a) {
    // An address that is not given passes. One with just a scheme or just an id goes on and is
    // refused by the two text() calls.
    if (!reason_.empty() || a.empty()) return;
    std::string name = std::string(party) + " electronic address";
    text((name + " scheme").c_str(), a.scheme, true);
    text(name.c_str(), a.id, true);
    check(is_address_scheme(a.scheme), (name + " scheme").c_str(),
          "\"" + a.scheme + "\" is not on the Electronic Address Scheme list");
    // Reads as "if the scheme is the GLN one, the id must be a GLN"; ids of other schemes get no
    // format test.
    check(a.scheme != gln_scheme || is_gln(a.id), name.c_str(),
          "\"" + a.id + "\" is not a GLN (13 digits, the last their check digit)");
  }
  // The arguments are evaluated before the call even when a reason is already held, so a condition
  // passed here must be computable whatever the earlier checks found. Dereferencing an unparsed
  // value in it would not be protected by the test inside.
  void check(bool ok, const char* field, const std::string& why) {
    if (reason_.empty() && !ok) fail(field, why);
  }
  bool ok() const { return reason_.empty(); }
  // Takes a finished message from another function, such as a date check, and adds no field name.
  // An empty message means no fault and leaves the checker as it was.
  void set(std::string reason) {
    if (reason_.empty()) reason_ = std::move(reason);
  }
  const std::string& reason() const { return reason_; }

 private:
  // Replaces whatever is held, so callers must first make sure that reason_ is empty. The result
  // is never empty because of the ": " in it, which ok() relies on.
  void fail(const char* field, const std::string& why) { reason_ = std::string(field) + ": " + why; }
  std::string reason_;
};


// 10^-4 units: quantities, prices, percentages and rates are held with four
// decimals.
constexpr int places = 4;
// The number 1 in the held scale, so it must stay ten to the power of `places`: "2.5" is held as
// 25000.
constexpr std::int64_t unit = 10000;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The category and the rate of a line or breakdown entry, as the breakdown
// groups them.
struct vat_key {
  vat_category category;
  std::int64_t rate;  // 10^-4 percent; 0 for Z and E
  // Compares the parsed number, not the text, so "20" and "20.00" (both 200000) are the same key.
  bool operator==(const vat_key& other) const { return category == other.category && rate == other.rate; }
};

std::string key_text(vat_category category, const std::string& rate) {
  return std::string(category_code(category)) + (category == vat_category::standard ? " at " + rate : "");
}

// The key of a category and rate text, or the reason they do not make one.
result<vat_key> key_of(vat_category category, const std::string& rate) {
  // Outside the standard category the rate must be absent, not zero: even "0" is refused. The 0
  // put in the key just makes entries of one category compare equal.
  if (category != vat_category::standard) {
    if (!rate.empty()) return failed{quoted(rate) + " is given for category " + category_code(category) + ", which has none"};
    return vat_key{category, 0};
  }
  std::optional<std::int64_t> scaled = scaled_decimal(rate, places);
  if (!scaled || *scaled == 0)
    return failed{quoted(rate) + " is not a decimal above zero with at most 4 decimals"};
  return vat_key{category, *scaled};
}

// Zero passes. The overflow test in check_line() relies on the discount having come through here.
void check_amount(checker& c, const std::string& field, std::int64_t pence) {
  c.check(pence >= 0, field.c_str(), "is negative");
}

// The line's figures against each other; `prefix` is "line N".
void check_line(checker& c, const std::string& prefix, const invoice_line& line) {
  // field() returns a temporary, so its c_str() is valid only until the end of the statement that
  // calls it; do not keep the pointer.
  auto field = [&](const char* what) { return prefix + " " + what; };
  c.text(field("item name").c_str(), line.item_name, true);
  std::optional<std::int64_t> quantity = scaled_decimal(line.quantity, places);
  c.check(quantity && *quantity > 0, field("quantity").c_str(),
          quoted(line.quantity) + " is not a decimal above zero with at most 4 decimals");
  // The loop can only turn the flag off, so one bad character anywhere refuses the code. Whether
  // the code is on any unit list is not tested.
  bool code_ok = !line.unit_code.empty() && line.unit_code.size() <= 3;
  for (char ch : line.unit_code) code_ok = code_ok && ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'));
  c.check(code_ok, field("unit code").c_str(), quoted(line.unit_code) + " is not 1 to 3 capital letters or digits");
  std::optional<std::int64_t> price = scaled_decimal(line.unit_price, places);
  // Unlike the quantity, a price of zero is accepted.
  c.check(price.has_value(), field("unit price").c_str(),
          quoted(line.unit_price) + " is not a decimal with at most 4 decimals");
  std::optional<std::int64_t> percent;
  if (!line.discount_percent.empty()) {
    percent = scaled_decimal(line.discount_percent, places);
    // 100 * unit is 1000000, that is 100 percent; "100.5" becomes 1005000 and is refused.
    c.check(percent && *percent > 0 && *percent <= 100 * unit, field("discount").c_str(),
            quoted(line.discount_percent) + " is not a percentage above 0 and at most 100 with at most 4 decimals");
  }
  check_amount(c, field("discount amount"), line.discount_pence);
  check_amount(c, field("net amount"), line.net_pence);
  // Everything below dereferences the parsed values and needs amounts that are not negative, so it
  // may run only when all checks so far have passed.
  if (!c.ok()) return;

  // The gross in pence is quantity x price / 10^6, both held in 10^-4.
  std::string product = line.quantity + " x " + line.unit_price;
  if (!percent) {
    c.check(line.discount_pence == 0, field("discount amount").c_str(), "is given without a discount percentage");
    // Without a discount the net is itself the gross. For 1 x 0.125 the product is 10000 x 1250 =
    // 12500000, which over 1000000 is 12.5 pence, and both 12 and 13 are accepted.
    c.check(is_rounding_of(line.net_pence, *quantity, *price, 100 * unit), field("net amount").c_str(),
            pence_text(line.net_pence) + " is not " + product + " rounded to the penny");
    return;
  }
  // Tests whether the sum fits before forming it; the subtraction cannot overflow because the
  // discount is not negative. When it does not fit, the 0 is a filler and the check below fails on
  // `fits` alone.
  bool fits = line.net_pence <= INT64_MAX - line.discount_pence;
  std::int64_t gross = fits ? line.net_pence + line.discount_pence : 0;
  c.check(fits && is_rounding_of(gross, *quantity, *price, 100 * unit), field("net amount").c_str(),
          pence_text(line.net_pence) + " plus the discount " + pence_text(line.discount_pence) + " is not " + product +
              " rounded to the penny");
  // The percentage is taken of the gross in whole pence, not of the unrounded product. For 8.99
  // less 5%, 899 x 50000 / 1000000 = 44.95, so the discount must be 45.
  c.check(is_rounding_of(line.discount_pence, gross, *percent, 100 * unit), field("discount amount").c_str(),
          pence_text(line.discount_pence) + " is not " + line.discount_percent + "% of " + pence_text(gross) +
              " rounded to the penny");
}

// The breakdown against the lines, each entry once, and its VAT against
// its rate.
void check_breakdown(checker& c, const document& doc, const std::vector<vat_key>& line_keys) {
  // Holds the keys of the entries met so far, first to find duplicates and after the loop to find
  // lines without an entry.
  std::vector<vat_key> keys;
  for (const vat_subtotal& entry : doc.vat_breakdown) {
    std::string name = "VAT breakdown " + key_text(entry.category, entry.vat_rate);
    result<vat_key> key = key_of(entry.category, entry.vat_rate);
    if (!key.ok()) {
      c.set(name + ": rate " + key.error());
      return;
    }
    for (const vat_key& seen : keys) c.check(!(seen == key.value()), name.c_str(), "is given twice");
    keys.push_back(key.value());
    c.text((name + " exemption reason").c_str(), entry.exemption_reason, entry.category == vat_category::exempt);
    c.check(entry.category == vat_category::exempt || entry.exemption_reason.empty(), name.c_str(),
            "has an exemption reason, which only category E takes");
    check_amount(c, name + " taxable amount", entry.taxable_pence);
    check_amount(c, name + " VAT amount", entry.vat_pence);
    if (!c.ok()) return;

    // Each net can be as large as INT64_MAX, so two of them could overflow 64 bits; in 128 bits
    // the sum is exact and an oversized one simply fails to match.
    __int128 lines_net = 0;
    bool has_lines = false;
    // line_keys[i] is the key of doc.lines[i], so the caller must supply exactly one key per line,
    // in line order.
    for (std::size_t i = 0; i < doc.lines.size(); ++i)
      if (line_keys[i] == key.value()) {
        lines_net += doc.lines[i].net_pence;
        has_lines = true;
      }
    // Needed besides the sum: an entry with no lines and a taxable amount of 0 would match the
    // empty sum.
    c.check(has_lines, name.c_str(), "has no lines");
    c.check(lines_net == entry.taxable_pence, (name + " taxable amount").c_str(),
            pence_text(entry.taxable_pence) + " is not the sum of its lines' nets");
    c.check(!entry.vat_given || (entry.category == vat_category::standard && doc.kind == document_kind::credit_note),
            name.c_str(), "has its VAT given, which only a credit note's S entry may");
    // Serves the given-VAT branch only. 100.00 at 20% is 10000 x 200000 / 1000000 = 2000 pence,
    // and with both bounds excluded 1901 to 2099 pass.
    const std::int64_t rounded = rounded_product(entry.taxable_pence, key.value().rate, 100 * unit);
    if (entry.vat_given) {
      // As the standard allows it: less than 1.00 from the rate's VAT.
      c.check(entry.vat_pence > rounded - 100 && entry.vat_pence < rounded + 100, (name + " VAT amount").c_str(),
              pence_text(entry.vat_pence) + " is not within 1.00 of " + entry.vat_rate + "% of " +
                  pence_text(entry.taxable_pence));
    } else if (entry.category == vat_category::standard) {
      // Not compared with `rounded`, because a tie has two right answers: 15 pence at 10% is 1.5,
      // and both 1 and 2 pass.
      c.check(is_rounding_of(entry.vat_pence, entry.taxable_pence, key.value().rate, 100 * unit),
              (name + " VAT amount").c_str(),
              pence_text(entry.vat_pence) + " is not " + entry.vat_rate + "% of " + pence_text(entry.taxable_pence) +
                  " rounded to the penny");
    } else {
      c.check(entry.vat_pence == 0, (name + " VAT amount").c_str(), "is not 0.00");
    }
  }
  // The other direction: the loop above shows that each entry has lines, this one that each line
  // has an entry.
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    bool found = false;
    for (const vat_key& key : keys) found = found || key == line_keys[i];
    const invoice_line& line = doc.lines[i];
    c.check(found, "VAT breakdown", "has no entry for " + key_text(line.category, line.vat_rate) + " (line " +
                                        std::to_string(i + 1) + ")");
  }
}

void check_totals(checker& c, const document& doc) {
  const document_totals& t = doc.totals;
  __int128 nets = 0, vat = 0;
  for (const invoice_line& line : doc.lines) nets += line.net_pence;
  for (const vat_subtotal& entry : doc.vat_breakdown) vat += entry.vat_pence;
  // Tests the sign first, so a negative total is reported as negative rather than as a mismatch.
  // Each total is compared with stated figures already checked, so the earliest wrong one is
  // named.
  auto total = [&](const char* name, std::int64_t pence, __int128 expected, const char* what) {
    check_amount(c, name, pence);
    c.check(pence == expected, name, pence_text(pence) + " is not " + what);
  };
  total("line total", t.line_total_pence, nets, "the sum of the line nets");
  total("total without VAT", t.tax_exclusive_pence, t.line_total_pence, "the line total");
  total("VAT total", t.vat_pence, vat, "the sum of the VAT breakdown's VAT");
  // The cast comes before the addition so that the sum is formed in 128 bits and cannot overflow.
  total("total with VAT", t.tax_inclusive_pence, static_cast<__int128>(t.tax_exclusive_pence) + t.vat_pence,
        "the total without VAT plus the VAT total");
  total("amount due", t.due_pence, t.tax_inclusive_pence, "the total with VAT");
}

// A credit note's own fields: the invoices it credits, each once and issued
// on or before it, and its reason. An invoice has none of them.
void check_credit(checker& c, const document& doc) {
  const std::vector<preceding_invoice>& invoices = doc.preceding_invoices;
  if (doc.kind == document_kind::invoice) {
    c.check(invoices.empty(), "preceding invoices", "are given for an invoice, which names none");
    c.check(doc.credit_reason.empty(), "credit reason", "is given for an invoice, which has none");
    return;
  }
  c.check(!invoices.empty(), "preceding invoices", "a credit note names at least one, and there are none");
  for (std::size_t i = 0; i < invoices.size() && c.ok(); ++i) {
    std::string prefix = "preceding invoice " + std::to_string(i + 1);
    const preceding_invoice& p = invoices[i];
    c.text((prefix + " number").c_str(), p.number, true);
    // Looks at earlier entries only, so it is the later of two equal numbers that gets reported.
    for (std::size_t j = 0; j < i; ++j)
      c.check(invoices[j].number != p.number, (prefix + " number").c_str(),
              quoted(p.number) + " is named twice");
    c.set(check_iso_date(prefix + " issue date", p.issue_date));
    // Comparing the strings gives calendar order because both are YYYY-MM-DD; this one was checked
    // just above and the document's own in check_document(). Equal dates pass.
    c.check(p.issue_date <= doc.issue_date, (prefix + " issue date").c_str(),
            p.issue_date + " is after the credit note's issue date " + doc.issue_date);
  }
  c.text("credit reason", doc.credit_reason, true);
}

// A credit note's payment is the seller's to make: no account, due date or
// payment reference of the seller's, and terms saying how it is settled
// (the rules want them, or a due date, for an amount due).
void check_credit_payment(checker& c, const document& doc) {
  const payment_account& p = doc.payment;
  // All six account fields count, the name and the means code included, and they share one message
  // that does not say which was filled.
  bool no_account = p.account_name.empty() && p.iban.empty() && p.bic.empty() && p.sort_code.empty() &&
                    p.account_number.empty() && p.means_code.empty();
  c.check(no_account, "payment account", "is given for a credit note, which the seller pays back");
  c.check(doc.payment_reference.empty(), "payment reference", "is given for a credit note, which has none");
  c.text("payment terms", p.terms, true);
}

}  // namespace

// The order of the calls decides which of several faults is reported, so moving a check changes
// the answer for documents with more than one.
std::string check_document(const document& doc) {
  checker c;
  bool credit = doc.kind == document_kind::credit_note;
  c.text(credit ? "credit note number" : "invoice number", doc.number, true);
  if (credit) {
    c.set(check_iso_date("issue date", doc.issue_date));
    c.check(doc.due_date.empty(), "due date", "is given for a credit note, which has none");
  } else {
    c.set(check_due_date(doc.issue_date, doc.due_date));
  }
  // Called for both kinds, since an invoice must have the credit fields empty. It waits for ok()
  // because it compares dates as text.
  if (c.ok()) check_credit(c, doc);
  c.check(doc.currency == "GBP", "currency", "\"" + doc.currency + "\" is not GBP");
  const invoice_references& r = doc.references;
  if (!r.tax_point_date.empty()) c.set(check_iso_date("tax point date", r.tax_point_date));
  c.text("buyer reference", r.buyer_reference, false);
  c.text("order reference", r.order_reference, false);
  c.text("invoice note", r.note, false);

  const seller_party& s = doc.seller;
  c.text("seller trading name", s.trading_name, false);
  c.text("seller legal name", s.legal_name, true);
  c.address("seller", s.address, 4);
  c.text("seller VAT number", s.vat_number, true);
  c.text("seller company number", s.company_number, false);
  c.text("seller email", s.email, false);
  c.text("seller phone", s.phone, false);
  c.endpoint("seller", s.endpoint);

  c.text("buyer name", doc.buyer.name, true);
  c.address("buyer", doc.buyer.address, 3);
  c.endpoint("buyer", doc.buyer.endpoint);

  // Without this, a document with no lines, no breakdown and zero totals would agree with itself
  // and pass.
  c.check(!doc.lines.empty(), "lines", "there are none");
  std::vector<vat_key> line_keys;
  for (std::size_t i = 0; i < doc.lines.size() && c.ok(); ++i) {
    std::string prefix = "line " + std::to_string(i + 1);
    const invoice_line& line = doc.lines[i];
    check_line(c, prefix, line);
    result<vat_key> key = key_of(line.category, line.vat_rate);
    if (!key.ok()) c.set(prefix + " VAT rate: " + key.error());
    // A key is added only while all is well, so when the loop ends with ok() there is one key per
    // line, as check_breakdown() needs for its indexing.
    if (c.ok()) line_keys.push_back(key.value());
  }
  if (c.ok()) check_breakdown(c, doc, line_keys);
  if (c.ok()) check_totals(c, doc);

  // A credit note leaves here: the checks below would demand a sort code and account number that
  // it may not have.
  if (credit) {
    check_credit_payment(c, doc);
    return c.reason();
  }
  const payment_account& p = doc.payment;
  c.text("account name", p.account_name, false);
  c.text("IBAN", p.iban, false);
  c.text("BIC", p.bic, false);
  // An IBAN is enough by itself; the sort code and account number are required only in its
  // absence.
  if (p.iban.empty()) {
    c.check(all_digits(p.sort_code, 6), "sort code", "\"" + p.sort_code + "\" is not six digits");
    c.check(all_digits(p.account_number, 8), "account number",
            "\"" + p.account_number + "\" is not eight digits");
  }
  c.text("payment terms", p.terms, false);
  c.text("payment reference", doc.payment_reference, false);
  return c.reason();
}

std::string check_peppol_document(const document& doc) {
  // The general check has already refused half-filled or unlisted electronic addresses, so only
  // their presence is left to test below.
  if (std::string reason = check_document(doc); !reason.empty()) return reason;
  const char* const none = "a Peppol document needs one, and there is none";
  if (doc.seller.endpoint.empty()) return std::string("seller electronic address: ") + none;
  if (doc.buyer.endpoint.empty()) return std::string("buyer electronic address: ") + none;
  const invoice_references& r = doc.references;
  if (r.buyer_reference.empty() && r.order_reference.empty())
    return "buyer reference: a Peppol document needs it or an order reference, and there is neither";
  return "";
}

}  // namespace qalo::invoice_tool::einvoice
