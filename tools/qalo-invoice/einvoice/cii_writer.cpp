#include "einvoice/address_lines.h"
#include "einvoice/decimal_text.h"
#include "einvoice/document_check.h"
#include "einvoice/iso_date.h"
#include "einvoice/writers.h"
#include "einvoice/xml_out.h"

// Element order follows the D16B schema, which fixes it.
namespace qalo::invoice_tool::einvoice {
namespace {

void date_102(xml_out& out, const char* name, const std::string& iso) {
  out.open(name);
  out.element("udt:DateTimeString", "format", "102", compact_date(iso));
  out.close();
}

void address(xml_out& out, const party_address& a) {
  static const char* const street_names[] = {"ram:LineOne", "ram:LineTwo", "ram:LineThree"};
  address_parts parts = split_address(a);
  out.open("ram:PostalTradeAddress");
  out.optional("ram:PostcodeCode", a.postcode);
  for (std::size_t i = 0; i < parts.street.size() && i < 3; ++i) out.element(street_names[i], parts.street[i]);
  out.optional("ram:CityName", parts.town);
  out.element("ram:CountryID", a.country_code);
  out.close();
}

void line(xml_out& out, const document& doc) {
  out.open("ram:IncludedSupplyChainTradeLineItem");
  out.open("ram:AssociatedDocumentLineDocument");
  out.element("ram:LineID", "1");
  out.close();
  out.open("ram:SpecifiedTradeProduct");
  out.element("ram:Name", doc.item_name);
  out.close();
  out.open("ram:SpecifiedLineTradeAgreement");
  out.open("ram:NetPriceProductTradePrice");
  out.element("ram:ChargeAmount", pence_text(doc.net_pence));
  out.close();
  out.close();
  out.open("ram:SpecifiedLineTradeDelivery");
  out.element("ram:BilledQuantity", "unitCode", "C62", "1");
  out.close();
  out.open("ram:SpecifiedLineTradeSettlement");
  out.open("ram:ApplicableTradeTax");
  out.element("ram:TypeCode", "VAT");
  out.element("ram:CategoryCode", "S");
  out.element("ram:RateApplicablePercent", doc.vat_rate);
  out.close();
  out.open("ram:SpecifiedTradeSettlementLineMonetarySummation");
  out.element("ram:LineTotalAmount", pence_text(doc.net_pence));
  out.close();
  out.close();
  out.close();
}

void seller(xml_out& out, const seller_party& s) {
  out.open("ram:SellerTradeParty");
  out.element("ram:Name", s.legal_name);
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
  out.open("ram:SpecifiedTaxRegistration");
  out.element("ram:ID", "schemeID", "VA", s.vat_number);
  out.close();
  out.close();
}

void buyer(xml_out& out, const buyer_party& b) {
  out.open("ram:BuyerTradeParty");
  out.element("ram:Name", b.name);
  address(out, b.address);
  out.close();
}

void settlement(xml_out& out, const document& doc) {
  const payment_account& p = doc.payment;
  payment_means means = payment_means_of(p);
  out.open("ram:ApplicableHeaderTradeSettlement");
  out.element("ram:InvoiceCurrencyCode", doc.currency);

  out.open("ram:SpecifiedTradeSettlementPaymentMeans");
  out.element("ram:TypeCode", means.code);
  out.open("ram:PayeePartyCreditorFinancialAccount");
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

  out.open("ram:ApplicableTradeTax");
  out.element("ram:CalculatedAmount", pence_text(doc.vat_pence));
  out.element("ram:TypeCode", "VAT");
  out.element("ram:BasisAmount", pence_text(doc.net_pence));
  out.element("ram:CategoryCode", "S");
  out.element("ram:RateApplicablePercent", doc.vat_rate);
  out.close();

  out.open("ram:SpecifiedTradePaymentTerms");
  out.optional("ram:Description", p.terms);
  date_102(out, "ram:DueDateDateTime", doc.due_date);
  out.close();

  out.open("ram:SpecifiedTradeSettlementHeaderMonetarySummation");
  out.element("ram:LineTotalAmount", pence_text(doc.net_pence));
  out.element("ram:TaxBasisTotalAmount", pence_text(doc.net_pence));
  out.element("ram:TaxTotalAmount", "currencyID", doc.currency, pence_text(doc.vat_pence));
  out.element("ram:GrandTotalAmount", pence_text(doc.total_pence));
  out.element("ram:DuePayableAmount", pence_text(doc.total_pence));
  out.close();
  out.close();
}

}  // namespace

result<std::string> to_cii(const document& doc) {
  if (std::string problem = check_document(doc); !problem.empty()) return failed{problem};

  xml_out out;
  out.open("rsm:CrossIndustryInvoice");
  out.attribute("xmlns:rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100");
  out.attribute("xmlns:ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100");
  out.attribute("xmlns:udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100");

  out.open("rsm:ExchangedDocumentContext");
  out.open("ram:GuidelineSpecifiedDocumentContextParameter");
  out.element("ram:ID", "urn:cen.eu:en16931:2017");
  out.close();
  out.close();

  out.open("rsm:ExchangedDocument");
  out.element("ram:ID", doc.number);
  out.element("ram:TypeCode", "380");
  date_102(out, "ram:IssueDateTime", doc.issue_date);
  out.close();

  out.open("rsm:SupplyChainTradeTransaction");
  line(out, doc);
  out.open("ram:ApplicableHeaderTradeAgreement");
  seller(out, doc.seller);
  buyer(out, doc.buyer);
  out.close();
  out.open("ram:ApplicableHeaderTradeDelivery");
  out.close();
  settlement(out, doc);
  out.close();

  out.close();
  std::string xml;
  if (std::string problem = out.finish(xml); !problem.empty()) return failed{problem};
  return xml;
}

}  // namespace qalo::invoice_tool::einvoice
