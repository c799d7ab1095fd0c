/*
 * Turns a checked document into UBL XML, as an Invoice or a CreditNote and in the plain EN 16931
 * or the Peppol form. to_ubl() validates first, then passes one xml_out through the helpers, which
 * append their elements in the order they are called; moving a call therefore moves the element
 * and can break the schema. Each helper closes the elements it opens, so the next one continues at
 * the level of its caller. Amounts are written as the document holds them, with no summing of
 * totals here.
 */
#include "einvoice/address_lines.h"
#include "einvoice/decimal_text.h"
#include "einvoice/document_check.h"
#include "einvoice/writers.h"
#include "einvoice/xml_out.h"

// Element order follows the UBL 2.1 Invoice and CreditNote schemas, which
// fix it.
namespace qalo::invoice_tool::einvoice {
namespace {

// The names that differ between the two documents.
struct ubl_names {
  const char* root;
  // Becomes the default namespace, which is why the root name has no prefix while the other names
  // carry cbc: or cac:.
  const char* ns;
  const char* type_code;
  const char* line;
  const char* quantity;
};

const ubl_names invoice_names = {"Invoice", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2",
                                 "cbc:InvoiceTypeCode", "cac:InvoiceLine", "cbc:InvoicedQuantity"};
const ubl_names credit_note_names = {"CreditNote", "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2",
                                     "cbc:CreditNoteTypeCode", "cac:CreditNoteLine", "cbc:CreditedQuantity"};

// UBL wants a currency on every amount, so money held in pence goes through here. Unit prices do
// not, as they may have more than two decimals.
void amount(xml_out& out, const char* name, const document& doc, std::int64_t pence) {
  out.element(name, "currencyID", doc.currency, pence_text(pence));
}

// The first two street lines have elements of their own. A third goes into cac:AddressLine, which
// the schema places after town and postcode, so it cannot be written next to the other two.
void address(xml_out& out, const party_address& a) {
  address_parts parts = split_address(a);
  out.open("cac:PostalAddress");
  if (parts.street.size() > 0) out.element("cbc:StreetName", parts.street[0]);
  if (parts.street.size() > 1) out.element("cbc:AdditionalStreetName", parts.street[1]);
  out.optional("cbc:CityName", parts.town);
  out.optional("cbc:PostalZone", a.postcode);
  if (parts.street.size() > 2) {
    out.open("cac:AddressLine");
    out.element("cbc:Line", parts.street[2]);
    out.close();
  }
  out.open("cac:Country");
  out.element("cbc:IdentificationCode", a.country_code);
  out.close();
  out.close();
}

// Writes nothing for a party without an electronic address, as an empty EndpointID would be
// invalid.
void endpoint(xml_out& out, const electronic_address& a) {
  if (!a.empty()) out.element("cbc:EndpointID", "schemeID", a.scheme, a.id);
}

void vat_scheme(xml_out& out) {
  out.open("cac:TaxScheme");
  out.element("cbc:ID", "VAT");
  out.close();
}

// cbc:CompanyID appears twice with different meanings: under PartyTaxScheme it is the VAT number,
// under PartyLegalEntity the company number. The trading name goes in PartyName and the legal name
// in RegistrationName.
void seller(xml_out& out, const seller_party& s) {
  out.open("cac:AccountingSupplierParty");
  out.open("cac:Party");
  endpoint(out, s.endpoint);
  if (!s.trading_name.empty()) {
    out.open("cac:PartyName");
    out.element("cbc:Name", s.trading_name);
    out.close();
  }
  address(out, s.address);
  out.open("cac:PartyTaxScheme");
  out.element("cbc:CompanyID", s.vat_number);
  vat_scheme(out);
  out.close();
  out.open("cac:PartyLegalEntity");
  out.element("cbc:RegistrationName", s.legal_name);
  out.optional("cbc:CompanyID", s.company_number);
  out.close();
  // Either detail is enough to open the contact; with neither, an empty cac:Contact would be left
  // in the document.
  if (!s.phone.empty() || !s.email.empty()) {
    out.open("cac:Contact");
    out.optional("cbc:Telephone", s.phone);
    out.optional("cbc:ElectronicMail", s.email);
    out.close();
  }
  out.close();
  out.close();
}

void buyer(xml_out& out, const buyer_party& b) {
  out.open("cac:AccountingCustomerParty");
  out.open("cac:Party");
  endpoint(out, b.endpoint);
  address(out, b.address);
  out.open("cac:PartyLegalEntity");
  out.element("cbc:RegistrationName", b.name);
  out.close();
  out.close();
  out.close();
}

void terms(xml_out& out, const payment_account& p) {
  if (!p.terms.empty()) {
    out.open("cac:PaymentTerms");
    out.element("cbc:Note", p.terms);
    out.close();
  }
}

// The credit transfer to the seller's account, which only an invoice asks
// for, and the terms.
void payment(xml_out& out, const document& doc) {
  const payment_account& p = doc.payment;
  // A credit note gets no PaymentMeans at all, so its payment reference and account details are
  // not written even if set.
  if (doc.kind == document_kind::credit_note) {
    terms(out, p);
    return;
  }
  // The code and the account id come from one call, so they describe the same kind of account, be
  // it IBAN or sort code.
  payment_means means = payment_means_of(p, doc.currency);
  out.open("cac:PaymentMeans");
  out.element("cbc:PaymentMeansCode", means.code);
  out.optional("cbc:PaymentID", doc.payment_reference);
  out.open("cac:PayeeFinancialAccount");
  out.element("cbc:ID", means.account_id);
  out.optional("cbc:Name", p.account_name);
  // The branch exists only to hold the BIC, so it is left out whole when there is none, as in the
  // sort-code samples.
  if (!p.bic.empty()) {
    out.open("cac:FinancialInstitutionBranch");
    out.element("cbc:ID", p.bic);
    out.close();
  }
  out.close();
  out.close();
  terms(out, p);
}

// A line's or a breakdown entry's category: its own rate for S, 0 for Z
// and E, and the exemption reason when there is one.
void vat_category_of(xml_out& out, const char* name, vat_category category, const std::string& rate,
                     const std::string& exemption_reason) {
  out.open(name);
  out.element("cbc:ID", category_code(category));
  // Z and E lines may hold an empty rate, as the samples do, yet the element needs a number; their
  // stored rate is ignored.
  out.element("cbc:Percent", category == vat_category::standard ? rate : "0");
  out.optional("cbc:TaxExemptionReason", exemption_reason);
  vat_scheme(out);
  out.close();
}

// TaxTotal carries the document's VAT first and then one subtotal for each breakdown entry. The
// plain sample gives 100.00 taxable, 20.00 VAT, and 120.00 both inclusive and payable. The rules
// compare these figures with each other, so they must already agree in the document.
void totals(xml_out& out, const document& doc) {
  const document_totals& t = doc.totals;
  out.open("cac:TaxTotal");
  amount(out, "cbc:TaxAmount", doc, t.vat_pence);
  for (const vat_subtotal& entry : doc.vat_breakdown) {
    out.open("cac:TaxSubtotal");
    amount(out, "cbc:TaxableAmount", doc, entry.taxable_pence);
    amount(out, "cbc:TaxAmount", doc, entry.vat_pence);
    vat_category_of(out, "cac:TaxCategory", entry.category, entry.vat_rate, entry.exemption_reason);
    out.close();
  }
  out.close();

  out.open("cac:LegalMonetaryTotal");
  amount(out, "cbc:LineExtensionAmount", doc, t.line_total_pence);
  amount(out, "cbc:TaxExclusiveAmount", doc, t.tax_exclusive_pence);
  amount(out, "cbc:TaxInclusiveAmount", doc, t.tax_inclusive_pence);
  amount(out, "cbc:PayableAmount", doc, t.due_pence);
  out.close();
}

// The line's discount: an allowance of the percentage of its gross, for the
// reason code 95 (discount).
void line_discount(xml_out& out, const document& doc, const invoice_line& l) {
  out.open("cac:AllowanceCharge");
  out.element("cbc:ChargeIndicator", "false");
  out.element("cbc:AllowanceChargeReasonCode", "95");
  out.element("cbc:AllowanceChargeReason", "Discount");
  out.element("cbc:MultiplierFactorNumeric", l.discount_percent);
  amount(out, "cbc:Amount", doc, l.discount_pence);
  // Net plus discount restores the gross the percentage applies to. Screws: 854 + 45 gives a base
  // of 8.99, an amount of 0.45 and a factor of 5.
  amount(out, "cbc:BaseAmount", doc, l.net_pence + l.discount_pence);
  out.close();
}

// `number` is the line's position counted from 1 and serves as its id. The LineExtensionAmount is
// the net, with the discount that follows it already taken off.
void line(xml_out& out, const ubl_names& names, const document& doc, const invoice_line& l, std::size_t number) {
  out.open(names.line);
  out.element("cbc:ID", std::to_string(number));
  out.element(names.quantity, "unitCode", l.unit_code, l.quantity);
  amount(out, "cbc:LineExtensionAmount", doc, l.net_pence);
  if (!l.discount_percent.empty()) line_discount(out, doc, l);
  out.open("cac:Item");
  out.element("cbc:Name", l.item_name);
  // No exemption reason on a line: it is given once, in the breakdown entry of the category.
  vat_category_of(out, "cac:ClassifiedTaxCategory", l.category, l.vat_rate, "");
  out.close();
  out.open("cac:Price");
  // Written as the text given, not through amount(): a price such as 0.0875 would lose its last
  // digits if turned into pence.
  out.element("cbc:PriceAmount", "currencyID", doc.currency, l.unit_price);
  out.close();
  out.close();
}

// What the customization id claims: EN 16931 alone, or its Peppol use.
const char* const en16931_customization = "urn:cen.eu:en16931:2017";
const char* const peppol_customization = "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0";
const char* const peppol_billing_profile = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";

// The document's notes: a credit note's reason first, then the note. Peppol
// takes one note only, so there they are one text.
void notes(xml_out& out, const document& doc, bool peppol) {
  const std::string& reason = doc.credit_reason;
  const std::string& note = doc.references.note;
  // Joined only when both are present. With just one of them, the two calls below write a single
  // note anyway, which Peppol accepts too.
  if (peppol && !reason.empty() && !note.empty()) {
    out.element("cbc:Note", reason + "\n" + note);
    return;
  }
  out.optional("cbc:Note", reason);
  out.optional("cbc:Note", note);
}

}  // namespace

// Nothing is written until the check for the chosen flavour has passed; its message becomes the
// error of the result. The helpers rely on this and do no checking of their own.
result<std::string> to_ubl(const document& doc, ubl_flavour flavour) {
  const bool peppol = flavour == ubl_flavour::peppol;
  std::string problem = peppol ? check_peppol_document(doc) : check_document(doc);
  if (!problem.empty()) return failed{problem};

  const bool credit = doc.kind == document_kind::credit_note;
  const ubl_names& names = credit ? credit_note_names : invoice_names;
  const invoice_references& r = doc.references;
  xml_out out;
  out.open(names.root);
  // UBL 2.1's own namespace names: readers and the rules match them byte for byte.
  out.attribute("xmlns", names.ns);
  // Attributes belong to the element just opened, so all three must be set before the first child
  // element.
  out.attribute("xmlns:cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2");
  out.attribute("xmlns:cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2");
  out.element("cbc:CustomizationID", peppol ? peppol_customization : en16931_customization);
  if (peppol) out.element("cbc:ProfileID", peppol_billing_profile);
  out.element("cbc:ID", doc.number);
  out.element("cbc:IssueDate", doc.issue_date);
  // A credit note has no due date, and its tax point date comes before
  // its type code.
  if (credit) out.optional("cbc:TaxPointDate", r.tax_point_date);
  if (!credit) out.element("cbc:DueDate", doc.due_date);
  out.element(names.type_code, type_code(doc.kind));
  notes(out, doc, peppol);
  // In an invoice the tax point date follows the notes, so the same field is written at one of two
  // places depending on the kind.
  if (!credit) out.optional("cbc:TaxPointDate", r.tax_point_date);
  out.element("cbc:DocumentCurrencyCode", doc.currency);
  out.optional("cbc:BuyerReference", r.buyer_reference);
  if (!r.order_reference.empty()) {
    out.open("cac:OrderReference");
    out.element("cbc:ID", r.order_reference);
    out.close();
  }
  // One BillingReference for each invoice, so a credit note of two invoices names both; without
  // preceding invoices nothing is written.
  for (const preceding_invoice& invoice : doc.preceding_invoices) {
    out.open("cac:BillingReference");
    out.open("cac:InvoiceDocumentReference");
    out.element("cbc:ID", invoice.number);
    out.element("cbc:IssueDate", invoice.issue_date);
    out.close();
    out.close();
  }
  seller(out, doc.seller);
  buyer(out, doc.buyer);
  payment(out, doc);
  totals(out, doc);
  for (std::size_t i = 0; i < doc.lines.size(); ++i) line(out, names, doc, doc.lines[i], i + 1);
  // Closes the root opened at the start, after which finish() hands over the text.
  out.close();
  return out.finish();
}

}  // namespace qalo::invoice_tool::einvoice
