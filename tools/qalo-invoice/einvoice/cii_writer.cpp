/*
 * Turns a document into Cross Industry Invoice XML, or into a failure when check_document() finds
 * a problem or a credit note names several invoices. to_cii() writes the root, the context and the
 * header itself, then hands lines, parties and settlement to helpers that append to the same
 * xml_out. Each helper closes what it opens, so the caller continues at the depth it left. Amounts
 * arrive as whole pence and are only formatted; the one amount worked out here is the gross of a
 * discounted line.
 */
#include "einvoice/address_lines.h"
#include "einvoice/decimal_text.h"
#include "einvoice/document_check.h"
#include "einvoice/writers.h"
#include "einvoice/xml_out.h"
#include "qalo-invoice/base/iso_date.h"

// Element order follows the D16B schema, which fixes it.
namespace qalo::invoice_tool::einvoice {
namespace {

// Format 102 is the year, month and day without separators, so "2026-12-18" stands as 20261218.
// The tax point date and the date of a credited invoice need other inner elements and are written
// where they occur.
void date_102(xml_out& out, const char* name, const std::string& iso) {
  out.open(name);
  out.element("udt:DateTimeString", "format", "102", compact_date(iso));
  out.close();
}

// Without a town, the lines "1 High Street" and "Leeds" become LineOne and CityName; with the town
// given apart, both would be street lines.
void address(xml_out& out, const party_address& a) {
  static const char* const street_names[] = {"ram:LineOne", "ram:LineTwo", "ram:LineThree"};
  address_parts parts = split_address(a);
  out.open("ram:PostalTradeAddress");
  out.optional("ram:PostcodeCode", a.postcode);
  // Four address lines without a town leave three street lines, one for each name; the bound keeps
  // the index inside street_names.
  for (std::size_t i = 0; i < parts.street.size() && i < 3; ++i) out.element(street_names[i], parts.street[i]);
  out.optional("ram:CityName", parts.town);
  out.element("ram:CountryID", a.country_code);
  out.close();
}

// The rate a line or breakdown entry writes: its own for S, 0 for Z and E.
std::string rate_of(vat_category category, const std::string& rate) {
  // Z and E entries carry an empty vat_rate, which would otherwise be written as an empty
  // percentage.
  return category == vat_category::standard ? rate : "0";
}

// The line's discount: an allowance of the percentage of its gross, for the
// reason code 95 (discount).
void line_discount(xml_out& out, const invoice_line& l) {
  out.open("ram:SpecifiedTradeAllowanceCharge");
  out.open("ram:ChargeIndicator");
  // False marks an allowance, which lowers the line; true would make the same element a charge.
  out.element("udt:Indicator", "false");
  out.close();
  out.element("ram:CalculationPercent", l.discount_percent);
  // The gross is rebuilt from the rounded figures, so basis less allowance equals the line total
  // to the penny: net 9000 and discount 1000 write 100.00 and 10.00, beside a line total of 90.00.
  out.element("ram:BasisAmount", pence_text(l.net_pence + l.discount_pence));
  out.element("ram:ActualAmount", pence_text(l.discount_pence));
  out.element("ram:ReasonCode", "95");
  out.element("ram:Reason", "Discount");
  out.close();
}

void line(xml_out& out, const invoice_line& l, std::size_t number) {
  out.open("ram:IncludedSupplyChainTradeLineItem");
  out.open("ram:AssociatedDocumentLineDocument");
  out.element("ram:LineID", std::to_string(number));
  out.close();
  out.open("ram:SpecifiedTradeProduct");
  out.element("ram:Name", l.item_name);
  out.close();
  out.open("ram:SpecifiedLineTradeAgreement");
  out.open("ram:NetPriceProductTradePrice");
  // This price is before the line's discount, which the settlement part below takes off; a price
  // already reduced would count the discount twice.
  out.element("ram:ChargeAmount", l.unit_price);
  out.close();
  out.close();
  out.open("ram:SpecifiedLineTradeDelivery");
  out.element("ram:BilledQuantity", "unitCode", l.unit_code, l.quantity);
  out.close();
  out.open("ram:SpecifiedLineTradeSettlement");
  out.open("ram:ApplicableTradeTax");
  out.element("ram:TypeCode", "VAT");
  out.element("ram:CategoryCode", category_code(l.category));
  out.element("ram:RateApplicablePercent", rate_of(l.category, l.vat_rate));
  out.close();
  // The percentage text decides, not the amount, so a discount that rounds to 0 pence is still
  // stated.
  if (!l.discount_percent.empty()) line_discount(out, l);
  out.open("ram:SpecifiedTradeSettlementLineMonetarySummation");
  out.element("ram:LineTotalAmount", pence_text(l.net_pence));
  out.close();
  out.close();
  out.close();
}

void endpoint(xml_out& out, const electronic_address& a) {
  if (a.empty()) return;
  out.open("ram:URIUniversalCommunication");
  out.element("ram:URIID", "schemeID", a.scheme, a.id);
  out.close();
}

void seller(xml_out& out, const seller_party& s) {
  out.open("ram:SellerTradeParty");
  out.element("ram:Name", s.legal_name);
  // The wrapper is opened only when it will have a child; with neither value it would be an empty
  // element. The contact below follows the same rule.
  if (!s.company_number.empty() || !s.trading_name.empty()) {
    out.open("ram:SpecifiedLegalOrganization");
    out.optional("ram:ID", s.company_number);
    out.optional("ram:TradingBusinessName", s.trading_name);
    out.close();
  }
  if (!s.phone.empty() || !s.email.empty()) {
    out.open("ram:DefinedTradeContact");
    if (!s.phone.empty()) {
      out.open("ram:TelephoneUniversalCommunication");
      out.element("ram:CompleteNumber", s.phone);
      out.close();
    }
    if (!s.email.empty()) {
      out.open("ram:EmailURIUniversalCommunication");
      out.element("ram:URIID", s.email);
      out.close();
    }
    out.close();
  }
  address(out, s.address);
  endpoint(out, s.endpoint);
  out.open("ram:SpecifiedTaxRegistration");
  // Scheme VA marks the number as a VAT registration; it is written with its country prefix, as
  // the document holds it.
  out.element("ram:ID", "schemeID", "VA", s.vat_number);
  out.close();
  out.close();
}

void buyer(xml_out& out, const buyer_party& b) {
  out.open("ram:BuyerTradeParty");
  out.element("ram:Name", b.name);
  address(out, b.address);
  endpoint(out, b.endpoint);
  out.close();
}

// The tax point date is the invoice's, but CII holds it in a breakdown
// entry, and the rules allow it once: in the first.
void vat_breakdown(xml_out& out, const document& doc) {
  bool first = true;
  for (const vat_subtotal& entry : doc.vat_breakdown) {
    out.open("ram:ApplicableTradeTax");
    out.element("ram:CalculatedAmount", pence_text(entry.vat_pence));
    out.element("ram:TypeCode", "VAT");
    out.optional("ram:ExemptionReason", entry.exemption_reason);
    out.element("ram:BasisAmount", pence_text(entry.taxable_pence));
    out.element("ram:CategoryCode", category_code(entry.category));
    // Only the first entry can carry the date, whatever its category; with 20% and 5% entries, the
    // 5% one has none.
    if (first && !doc.references.tax_point_date.empty()) {
      out.open("ram:TaxPointDate");
      out.element("udt:DateString", "format", "102", compact_date(doc.references.tax_point_date));
      out.close();
    }
    out.element("ram:RateApplicablePercent", rate_of(entry.category, entry.vat_rate));
    out.close();
    first = false;
  }
}

// The credit transfer to the seller's account, which an invoice asks for.
void payment_means_of_seller(xml_out& out, const payment_account& p, const payment_means& means) {
  out.open("ram:SpecifiedTradeSettlementPaymentMeans");
  out.element("ram:TypeCode", means.code);
  out.open("ram:PayeePartyCreditorFinancialAccount");
  // Exactly one of IBANID and ProprietaryID is written, from the same account_id. The IBAN is
  // tested twice because the account name has its place between the two.
  if (!p.iban.empty()) out.element("ram:IBANID", means.account_id);
  out.optional("ram:AccountName", p.account_name);
  if (p.iban.empty()) out.element("ram:ProprietaryID", means.account_id);
  out.close();
  if (!p.bic.empty()) {
    out.open("ram:PayeeSpecifiedCreditorFinancialInstitution");
    out.element("ram:BICID", p.bic);
    out.close();
  }
  out.close();
}

void settlement(xml_out& out, const document& doc) {
  const payment_account& p = doc.payment;
  payment_means means = payment_means_of(p, doc.currency);
  out.open("ram:ApplicableHeaderTradeSettlement");
  out.optional("ram:PaymentReference", doc.payment_reference);
  out.element("ram:InvoiceCurrencyCode", doc.currency);

  // A credit note holds no account of the seller's, so it goes straight to the VAT breakdown and
  // says how it is settled in the terms.
  if (doc.kind == document_kind::invoice) payment_means_of_seller(out, p, means);

  vat_breakdown(out, doc);

  out.open("ram:SpecifiedTradePaymentTerms");
  out.optional("ram:Description", p.terms);
  // A credit note has no due date, so its terms hold the description alone.
  if (!doc.due_date.empty()) date_102(out, "ram:DueDateDateTime", doc.due_date);
  out.close();

  const document_totals& t = doc.totals;
  out.open("ram:SpecifiedTradeSettlementHeaderMonetarySummation");
  out.element("ram:LineTotalAmount", pence_text(t.line_total_pence));
  out.element("ram:TaxBasisTotalAmount", pence_text(t.tax_exclusive_pence));
  // Of these totals only the VAT total names its currency; the others are in the invoice currency
  // stated above.
  out.element("ram:TaxTotalAmount", "currencyID", doc.currency, pence_text(t.vat_pence));
  out.element("ram:GrandTotalAmount", pence_text(t.tax_inclusive_pence));
  out.element("ram:DuePayableAmount", pence_text(t.due_pence));
  out.close();
  // Runs at most once, since to_cii() refuses a second reference before writing starts.
  for (const preceding_invoice& invoice : doc.preceding_invoices) {
    out.open("ram:InvoiceReferencedDocument");
    out.element("ram:IssuerAssignedID", invoice.number);
    out.open("ram:FormattedIssueDateTime");
    // The qdt prefix is declared on the root only when there is a preceding invoice; the two
    // conditions must stay in step, or the XML uses an undeclared prefix.
    out.element("qdt:DateTimeString", "format", "102", compact_date(invoice.issue_date));
    out.close();
    out.close();
  }
  out.close();
}

}  // namespace

result<std::string> to_cii(const document& doc) {
  // Checking comes before any output, so a refused document yields the problem's text and no
  // partial XML.
  if (std::string problem = check_document(doc); !problem.empty()) return failed{problem};
  // The D16B schema holds one invoice reference in the header.
  if (doc.preceding_invoices.size() > 1)
    return failed{"preceding invoices: CII names one, and this credit note names " +
                  std::to_string(doc.preceding_invoices.size())};

  xml_out out;
  out.open("rsm:CrossIndustryInvoice");
  // The namespaces belong to the root's start tag, so they are added before the first child is
  // opened.
  out.attribute("xmlns:rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100");
  out.attribute("xmlns:ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100");
  out.attribute("xmlns:udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100");
  // Only the invoice reference's date is of this type; an invoice writes
  // what it always wrote.
  if (!doc.preceding_invoices.empty())
    out.attribute("xmlns:qdt", "urn:un:unece:uncefact:data:standard:QualifiedDataType:100");

  out.open("rsm:ExchangedDocumentContext");
  out.open("ram:GuidelineSpecifiedDocumentContextParameter");
  out.element("ram:ID", "urn:cen.eu:en16931:2017");
  out.close();
  out.close();

  out.open("rsm:ExchangedDocument");
  out.element("ram:ID", doc.number);
  out.element("ram:TypeCode", type_code(doc.kind));
  date_102(out, "ram:IssueDateTime", doc.issue_date);
  // A credit note's reason is a note of its own, the first.
  for (const std::string* note : {&doc.credit_reason, &doc.references.note}) {
    if (note->empty()) continue;
    out.open("ram:IncludedNote");
    out.element("ram:Content", *note);
    out.close();
  }
  out.close();

  out.open("rsm:SupplyChainTradeTransaction");
  // Line numbers start at 1 and follow the order of doc.lines.
  for (std::size_t i = 0; i < doc.lines.size(); ++i) line(out, doc.lines[i], i + 1);
  out.open("ram:ApplicableHeaderTradeAgreement");
  out.optional("ram:BuyerReference", doc.references.buyer_reference);
  seller(out, doc.seller);
  buyer(out, doc.buyer);
  if (!doc.references.order_reference.empty()) {
    out.open("ram:BuyerOrderReferencedDocument");
    out.element("ram:IssuerAssignedID", doc.references.order_reference);
    out.close();
  }
  out.close();
  // Written empty on purpose: the schema requires the element between agreement and settlement
  // even when no delivery details are given.
  out.open("ram:ApplicableHeaderTradeDelivery");
  out.close();
  settlement(out, doc);
  out.close();

  out.close();
  return out.finish();
}

}  // namespace qalo::invoice_tool::einvoice
