#include "einvoice/address_lines.h"
#include "einvoice/decimal_text.h"
#include "einvoice/document_check.h"
#include "einvoice/writers.h"
#include "einvoice/xml_out.h"

// Element order follows the UBL 2.1 Invoice schema, which fixes it.
namespace qalo::invoice_tool::einvoice {
namespace {

void amount(xml_out& out, const char* name, const document& doc, std::int64_t pence) {
  out.element(name, "currencyID", doc.currency, pence_text(pence));
}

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

void vat_scheme(xml_out& out) {
  out.open("cac:TaxScheme");
  out.element("cbc:ID", "VAT");
  out.close();
}

void seller(xml_out& out, const seller_party& s) {
  out.open("cac:AccountingSupplierParty");
  out.open("cac:Party");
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
  address(out, b.address);
  out.open("cac:PartyLegalEntity");
  out.element("cbc:RegistrationName", b.name);
  out.close();
  out.close();
  out.close();
}

void payment(xml_out& out, const payment_account& p) {
  payment_means means = payment_means_of(p);
  out.open("cac:PaymentMeans");
  out.element("cbc:PaymentMeansCode", means.code);
  out.open("cac:PayeeFinancialAccount");
  out.element("cbc:ID", means.account_id);
  out.optional("cbc:Name", p.account_name);
  if (!p.bic.empty()) {
    out.open("cac:FinancialInstitutionBranch");
    out.element("cbc:ID", p.bic);
    out.close();
  }
  out.close();
  out.close();
  if (!p.terms.empty()) {
    out.open("cac:PaymentTerms");
    out.element("cbc:Note", p.terms);
    out.close();
  }
}

void vat_category(xml_out& out, const char* name, const document& doc) {
  out.open(name);
  out.element("cbc:ID", "S");
  out.element("cbc:Percent", doc.vat_rate);
  vat_scheme(out);
  out.close();
}

void totals(xml_out& out, const document& doc) {
  out.open("cac:TaxTotal");
  amount(out, "cbc:TaxAmount", doc, doc.vat_pence);
  out.open("cac:TaxSubtotal");
  amount(out, "cbc:TaxableAmount", doc, doc.net_pence);
  amount(out, "cbc:TaxAmount", doc, doc.vat_pence);
  vat_category(out, "cac:TaxCategory", doc);
  out.close();
  out.close();

  out.open("cac:LegalMonetaryTotal");
  amount(out, "cbc:LineExtensionAmount", doc, doc.net_pence);
  amount(out, "cbc:TaxExclusiveAmount", doc, doc.net_pence);
  amount(out, "cbc:TaxInclusiveAmount", doc, doc.total_pence);
  amount(out, "cbc:PayableAmount", doc, doc.total_pence);
  out.close();
}

void line(xml_out& out, const document& doc) {
  out.open("cac:InvoiceLine");
  out.element("cbc:ID", "1");
  out.element("cbc:InvoicedQuantity", "unitCode", "C62", "1");
  amount(out, "cbc:LineExtensionAmount", doc, doc.net_pence);
  out.open("cac:Item");
  out.element("cbc:Name", doc.item_name);
  vat_category(out, "cac:ClassifiedTaxCategory", doc);
  out.close();
  out.open("cac:Price");
  amount(out, "cbc:PriceAmount", doc, doc.net_pence);
  out.close();
  out.close();
}

}  // namespace

result<std::string> to_ubl(const document& doc) {
  if (std::string problem = check_document(doc); !problem.empty()) return failed{problem};

  xml_out out;
  out.open("Invoice");
  // UBL 2.1's own namespace names: readers and the rules match them byte for byte.
  out.attribute("xmlns", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2");
  out.attribute("xmlns:cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2");
  out.attribute("xmlns:cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2");
  out.element("cbc:CustomizationID", "urn:cen.eu:en16931:2017");
  out.element("cbc:ID", doc.number);
  out.element("cbc:IssueDate", doc.issue_date);
  out.element("cbc:DueDate", doc.due_date);
  out.element("cbc:InvoiceTypeCode", "380");
  out.element("cbc:DocumentCurrencyCode", doc.currency);
  seller(out, doc.seller);
  buyer(out, doc.buyer);
  payment(out, doc.payment);
  totals(out, doc);
  line(out, doc);
  out.close();
  std::string xml;
  if (std::string problem = out.finish(xml); !problem.empty()) return failed{problem};
  return xml;
}

}  // namespace qalo::invoice_tool::einvoice
