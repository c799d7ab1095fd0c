/*
 * Turns a ledger entry into the e-invoice's document, checks it, and tells beforehand why that
 * would fail. entry_document() is the centre: an entry without lines becomes one line at
 * entry_rate() through document_for(), one with lines goes through itemised_of() and
 * lines_document(), and both start from parties_for(). einvoice_problem() runs that same path on a
 * copy of the entry, so it meets the refusals that making the document would give. Amounts held as
 * doubles pass through exact_pence() before they are used or compared as pence.
 */
#include "qalo-invoice/issue/einvoice_for.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "einvoice/decimal_text.h"
#include "einvoice/document_check.h"
#include "einvoice/document_sums.h"
#include "einvoice/writers.h"
#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/home/entry_lines.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/issue/credit_texts.h"
#include "qalo-invoice/issue/lines_invoice.h"
#include "qalo-invoice/issue/peppol_parties.h"

namespace qalo::invoice_tool {
namespace {

std::string digits_only(const std::string& text) {
  std::string digits;
  for (char c : text) {
    // Comparing with '0' and '9' directly keeps the locale out of it; "12-34-56" becomes "123456".
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

std::string replace_all(std::string text, const std::string& what, const std::string& with) {
  // The search goes on after the text just put in, so a replacement that contains what is looked
  // for is not replaced again. What is looked for must not be empty: an empty text is found at
  // every position and the loop would not end.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// An amount as two-place text for a message, or "?" when it has more places.
std::string amount_or(double amount) {
  auto pence = exact_pence(amount);
  return pence ? pence_text(*pence) : std::string("?");
}

}  // namespace

einvoice_syntax effective_syntax(const std::optional<einvoice_syntax>& given, const seller_profile* profile,
                                 const std::string& client_syntax) {
  // Comes before the given syntax: without a profile there is no seller to write, so even a syntax
  // asked for yields none.
  if (profile == nullptr) return einvoice_syntax::none;
  if (given) return *given;
  // A client text that parses to no syntax falls through to the profile's; one that parses, to
  // none as well, ends the search.
  if (auto client = parse_einvoice_syntax(client_syntax)) return *client;
  return parse_einvoice_syntax(profile->einvoice_syntax).value_or(einvoice_syntax::none);
}

std::optional<std::int64_t> exact_pence(double amount) {
  // The bound must come before the formatting below: a double near its largest value would print
  // over 300 digits, more than the buffer holds.
  if (!std::isfinite(amount) || std::fabs(amount) > static_cast<double>(max_pence) / 100.0) return std::nullopt;
  // "%.2f" rounds the double's exact binary value correctly, so it gives
  // the nearest two-place decimal; reading that back must give the same
  // double, or the amount had more than two places.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", amount);
  // 12.5 prints as "12.50" and reads back the same, giving 1250. The sum 0.1 + 0.2 prints as
  // "0.30", which reads back as a different double, so it is refused: pass amounts as they were
  // read, not results of arithmetic on doubles.
  if (std::strtod(text, nullptr) != amount) return std::nullopt;
  result<std::int64_t> pence = parse_pence(text);
  if (!pence.ok()) return std::nullopt;
  return pence.value();
}

std::optional<std::int64_t> entry_rate(const issued_invoice& entry) {
  // A rate held by the entry wins without being compared with the amounts. Otherwise it is worked
  // out from them: net 100.00 and VAT 20.00 give 2000 basis points.
  if (entry.vat_rate) return entry.vat_rate;
  auto net = exact_pence(entry.record.subtotal);
  auto vat = exact_pence(entry.record.total_vat);
  if (!net || !vat) return std::nullopt;
  return rate_of(*net, *vat);
}

namespace {

// The document's number, dates, parties and payment; no lines.
einvoice::document parties_for(const qalo::bz::invoice& record, const seller_profile& profile,
                               const std::string& buyer_country) {
  einvoice::document d;
  d.number = std::to_string(record.id);
  d.issue_date = record.issue_date;
  d.due_date = record.due_date;

  einvoice::seller_party& s = d.seller;
  s.legal_name = profile.legal_name.empty() ? profile.trading_name : profile.legal_name;
  // The second name is set only when it says something new: with no legal name the trading name is
  // already the legal one, and equal names would be written twice.
  if (!profile.legal_name.empty() && profile.legal_name != profile.trading_name) s.trading_name = profile.trading_name;
  for (const std::string* line :
       {&profile.address_line1, &profile.address_line2, &profile.address_line3, &profile.address_line4}) {
    if (!line->empty()) s.address.lines.push_back(*line);
  }
  s.address.postcode = profile.postcode;
  s.address.country_code = profile.country;
  s.vat_number = profile.vat_number;
  s.company_number = profile.company_number;
  s.email = profile.email;
  s.phone = profile.phone;

  d.buyer.name = record.client_ref;
  for (const std::string* line : {&record.cli_addr1, &record.cli_addr2, &record.cli_addr3}) {
    if (!line->empty()) d.buyer.address.lines.push_back(*line);
  }
  d.buyer.address.country_code = buyer_country.empty() ? profile.buyer_country : buyer_country;

  einvoice::payment_account& p = d.payment;
  p.account_name = profile.account_name;
  p.iban = profile.iban;
  p.bic = profile.iban.empty() ? std::string() : profile.bic;
  // The account is given in one form only. An IBAN takes the BIC with it and leaves sort code and
  // account number unset; without an IBAN the BIC is dropped, even if the profile has one.
  if (profile.iban.empty()) {
    p.sort_code = digits_only(profile.sort_code);
    p.account_number = profile.account_number;
  }
  p.terms = replace_all(profile.payment_terms, "<due date>", record.due_date);
  // The PDF prints the invoice number as the reference to pay with.
  d.payment_reference = d.number;
  return d;
}

result<einvoice::document> checked(einvoice::document d) {
  // A failed check gives back the reason in place of the document, so a caller cannot go on with
  // one that did not pass.
  if (std::string problem = einvoice::check_document(d); !problem.empty()) return failed{problem};
  return d;
}

}  // namespace

result<einvoice::document> document_for(const qalo::bz::invoice& record, const seller_profile& profile,
                                        std::int64_t rate_basis_points, const std::string& buyer_country) {
  einvoice::document d = parties_for(record, profile, buyer_country);
  auto net = exact_pence(record.subtotal);
  auto vat = exact_pence(record.total_vat);
  if (!net) return failed{"subtotal: is not a whole number of pence"};
  if (!vat) return failed{"VAT: is not a whole number of pence"};

  // One line of quantity 1 at the subtotal, with the record's own VAT.
  einvoice::invoice_line line;
  line.item_name = record.concept;
  line.unit_price = einvoice::pence_text(*net);
  line.net_pence = *net;
  line.vat_rate = rate_text(rate_basis_points);
  d.lines = {line};
  // The VAT is the record's own, not worked out again from the rate, so the document shows the VAT
  // charged to the penny.
  d.vat_breakdown = {{einvoice::vat_category::standard, line.vat_rate, *net, *vat, ""}};
  // Net 100.00 and VAT 20.00 give 10000, 10000, 2000, 12000 and 12000 pence.
  d.totals = {*net, *net, *vat, *net + *vat, *net + *vat};
  return checked(std::move(d));
}

namespace {

// document_for_lines(), not yet checked.
einvoice::document lines_document(const qalo::bz::invoice& record, const seller_profile& profile,
                                  const einvoice::itemised_invoice& invoice, const std::string& buyer_country) {
  einvoice::document d = parties_for(record, profile, buyer_country);
  d.buyer.address.town = invoice.buyer_town;
  d.buyer.address.postcode = invoice.buyer_postcode;
  d.references = invoice.references;
  d.lines = invoice.lines;
  // The given VAT must be passed on: at a rate where a credit note takes the last of the invoice,
  // its VAT may differ by rounding from the rate of its net, and the totals would then miss the
  // record's.
  einvoice::document_sums sums = einvoice::sums_of(invoice.lines, invoice.exemption_reason, invoice.given_vat);
  d.vat_breakdown = std::move(sums.vat_breakdown);
  d.totals = sums.totals;
  return d;
}

// A credit note asks for no payment: its seller pays back or sets off, so it
// has no due date, account or reference to pay with; its terms say how.
void make_credit_note(einvoice::document& d, const issued_invoice& entry) {
  // Runs on a document already filled as for an invoice, and takes back what parties_for() set for
  // payment.
  d.kind = einvoice::document_kind::credit_note;
  d.due_date.clear();
  // Empties the whole payment, the profile's terms included, so the credit note's own terms must
  // be set after it.
  d.payment = {};
  d.payment.terms = credit_terms(entry);
  d.payment_reference.clear();
  d.preceding_invoices = {{credited_number(entry), entry.credit.date}};
  d.credit_reason = entry.credit.reason;
}

}  // namespace

result<einvoice::document> document_for_lines(const qalo::bz::invoice& record, const seller_profile& profile,
                                              const einvoice::itemised_invoice& invoice,
                                              const std::string& buyer_country) {
  return checked(lines_document(record, profile, invoice, buyer_country));
}

namespace {

einvoice::vat_category category_of(vat_category category) {
  switch (category) {
    case vat_category::zero_rated:
      return einvoice::vat_category::zero_rated;
    case vat_category::exempt:
      return einvoice::vat_category::exempt;
    // Leaves the switch for the return below it, which also serves a value outside the
    // enumeration.
    case vat_category::standard:
      break;
  }
  return einvoice::vat_category::standard;
}

}  // namespace

result<einvoice::itemised_invoice> itemised_of(const issued_invoice& entry) {
  // Pricing comes first, as it supplies the net of each line; an entry whose lines cannot be
  // priced gives its reason and no partial invoice.
  result<priced_invoice> priced = priced_entry(entry);
  if (!priced.ok()) return failed{priced.error()};
  const priced_invoice& p = priced.value();
  einvoice::itemised_invoice invoice;
  for (std::size_t i = 0; i < p.lines.size(); ++i) {
    const invoice_line& given = p.lines[i];
    einvoice::invoice_line line;
    line.item_name = given.description;
    line.quantity = scaled_text(given.quantity, 4);
    line.unit_code = given.unit;
    line.unit_price = scaled_text(given.unit_price, 4);
    // The nets run parallel to the lines: the same index belongs to the same line.
    line.net_pence = p.line_net_pence[i];
    if (given.discount_basis_points != 0) {
      // Quantity and price are in ten-thousandths: the gross in pence is
      // their product over 10^6.
      line.discount_percent = rate_text(given.discount_basis_points);
      // The discount is what remains of the gross, not the percentage worked out anew, which could
      // round a penny away from the net. Quantity 3 at 10.00 is 30000 x 100000 / 1000000 = 3000
      // pence; with a net of 2700 the discount is 300.
      line.discount_pence = einvoice::rounded_product(given.quantity, given.unit_price, 1000000) - line.net_pence;
    }
    line.category = category_of(given.vat.category);
    // Only a standard line carries a rate; zero-rated and exempt lines leave the field as it was
    // made.
    if (given.vat.category == vat_category::standard) line.vat_rate = rate_text(given.vat.rate_basis_points);
    // There is one reason for the whole invoice, so the last exempt line's is kept.
    if (given.vat.category == vat_category::exempt) invoice.exemption_reason = given.vat.exempt_reason;
    invoice.lines.push_back(std::move(line));
  }
  if (entry.tax_point != entry.record.issue_date) invoice.references.tax_point_date = entry.tax_point;
  invoice.references.buyer_reference = entry.buyer_ref;
  invoice.references.order_reference = entry.order_ref;
  invoice.references.note = entry.note;
  invoice.buyer_town = entry.town;
  invoice.buyer_postcode = entry.postcode;
  result<vat_by_rate> vat_left = vat_left_of(entry);
  if (!vat_left.ok()) return failed{vat_left.error()};
  // Each rate with VAT left becomes a subtotal of rate and VAT alone; lines_document() hands them
  // to sums_of() with the lines.
  for (const auto& [rate, vat] : vat_left.value()) {
    einvoice::vat_subtotal given;
    given.vat_rate = rate_text(rate);
    given.vat_pence = vat;
    invoice.given_vat.push_back(given);
  }
  return invoice;
}

einvoice_edition einvoice_form_for(const issued_invoice& entry) {
  if (entry.lines.empty()) return einvoice_edition::lines;
  result<einvoice::itemised_invoice> itemised = itemised_of(entry);
  if (!itemised.ok()) return einvoice_edition::lines;  // refused when its document is made
  // Summed without the given VAT, since only the order of categories and rates is compared here,
  // not the amounts.
  const std::vector<einvoice::vat_subtotal> as_lines = einvoice::sums_of(itemised.value().lines, "").vat_breakdown;
  std::vector<einvoice::vat_subtotal> as_page = as_lines;
  einvoice::order_by_rate(as_page);
  // The second list is a copy of the first put in the page's order, so one index serves both, and
  // the first place where they differ decides. Lines at 5% and then 20% need page_order only if
  // the page lists 20% first.
  for (std::size_t i = 0; i < as_lines.size(); ++i) {
    if (as_lines[i].category != as_page[i].category || as_lines[i].vat_rate != as_page[i].vat_rate) {
      return einvoice_edition::page_order;
    }
  }
  return einvoice_edition::lines;
}

result<einvoice::document> entry_document(const issued_invoice& entry, const seller_profile& profile,
                                          const std::string& buyer_country) {
  if (entry.lines.empty()) {
    // Must come before the rate is looked at: an entry without lines cannot become a Peppol
    // e-invoice, whatever its VAT.
    if (entry.einvoice == einvoice_syntax::peppol) return failed{peppol_invoice_problem(entry)};
    std::optional<std::int64_t> rate = entry_rate(entry);
    if (!rate) return failed{"the VAT is not an exact VAT rate of the subtotal"};
    result<einvoice::document> made = document_for(entry.record, profile, *rate, buyer_country);
    // An invoice issued with the e-invoice's earlier form is written again
    // as it was: what was issued does not change.
    if (made.ok() && entry.einvoice && !entry.einvoice_form) {
      einvoice::document& d = made.value();
      d.payment_reference.clear();
      if (!d.payment.iban.empty()) d.payment.means_code = "58";
    }
    return made;
  }
  result<einvoice::itemised_invoice> itemised = itemised_of(entry);
  if (!itemised.ok()) return failed{itemised.error()};
  einvoice::document d = lines_document(entry.record, profile, itemised.value(), buyer_country);
  // Earlier forms listed the breakdown in the lines' order, and what was
  // issued is written again as it was.
  if (entry.einvoice_form == einvoice_edition::page_order) einvoice::order_by_rate(d.vat_breakdown);
  const bool credit = entry.is_credit_note();
  if (credit) make_credit_note(d, entry);
  // Only a Peppol e-invoice names the parties' electronic addresses: the
  // others are written as they always were.
  const bool peppol = entry.einvoice == einvoice_syntax::peppol;
  if (peppol) {
    // The addresses go in before the Peppol check, which is to see the document complete. The
    // general check further down still runs after it, so a Peppol document has to pass both.
    if (std::string missing = add_peppol_parties(d, entry, profile); !missing.empty()) return failed{missing};
    if (std::string problem = einvoice::check_peppol_document(d); !problem.empty()) return failed{problem};
  }
  result<einvoice::document> made = checked(std::move(d));
  if (!made.ok()) return made;
  // The e-invoice says what the page says, or nothing; a credit note's
  // record holds the negatives of what it shows.
  const einvoice::document_totals& totals = made.value().totals;
  // A credit note's record with subtotal -400.00 is turned to 400.00 here and so compares equal to
  // lines that come to 40000 pence.
  const double sign = credit ? -1.0 : 1.0;
  // An amount that is not whole pence gives an empty optional, which is unequal to any number, so
  // such a record is refused here too.
  if (exact_pence(sign * entry.record.subtotal) != totals.tax_exclusive_pence ||
      exact_pence(sign * entry.record.total_vat) != totals.vat_pence) {
    return failed{"the lines' net " + einvoice::pence_text(totals.tax_exclusive_pence) + " and VAT " +
                  einvoice::pence_text(totals.vat_pence) + " are not the invoice's subtotal " +
                  amount_or(entry.record.subtotal) + " and VAT " + amount_or(entry.record.total_vat)};
  }
  return made;
}

std::string einvoice_problem(const qalo::bz::invoice& record, const issued_invoice& details,
                             const einvoice_plan& plan, const std::string& buyer_country) {
  if (plan.syntax == einvoice_syntax::none) return "";
  if (std::string dates = check_due_date(record.issue_date, record.due_date); !dates.empty()) return dates;
  // The copy is made to look as the entry would when issued. The record goes in before the form is
  // chosen, because itemised_of() reads it, and both syntax and form must be set, because
  // entry_document() branches on them.
  issued_invoice entry = details;
  entry.record = record;
  entry.einvoice = plan.syntax;
  entry.einvoice_form = einvoice_form_for(entry);
  if (plan.syntax == einvoice_syntax::peppol) {
    // An empty error means the address was found; only the reason is of use here.
    if (std::string seller = seller_endpoint(plan.profile).error(); !seller.empty()) return seller;
    if (std::string lacking = peppol_invoice_problem(details); !lacking.empty()) return lacking;
  }
  const bool of_lines = !details.lines.empty();
  // entry_document() would refuse this as well, but asking first lets the message name the amounts
  // and the option that helps.
  if (!of_lines && !entry_rate(entry)) {
    return "VAT: " + std::string(amount_or(record.total_vat)) + " is not an exact VAT rate of the subtotal " +
           amount_or(record.subtotal) + "; an e-invoice needs the rate: give it instead of the VAT (--vat-rate, or " +
           "the vat_rate column)";
  }
  const seller_profile& p = plan.profile;
  // A credit note names no account: the seller pays.
  if (!entry.is_credit_note() && p.iban.empty() && (p.sort_code.empty() || p.account_number.empty())) {
    return "the seller profile has no bank account for the e-invoice: set it with 'qalo-invoice profile set iban "
           "VALUE' (or sort_code and account_number), or issue without an e-invoice (--einvoice none)";
  }
  // The document itself is dropped; only the reason it could not be made is kept, empty when it
  // could.
  std::string refusal = entry_document(entry, plan.profile, buyer_country).error();
  // A line's figures may follow the tool's rounding and still not the
  // e-invoice's rules (a discount on a gross of part of a penny): say whose
  // rule it is, and the way out.
  if (of_lines && !refusal.empty()) {
    return "e-invoice: " + refusal + " (--einvoice none issues the invoice without one)";
  }
  return refusal;
}

}  // namespace qalo::invoice_tool
