#include "einvoice/writers.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <vector>

#include "einvoice/sample_documents.h"

namespace qalo::invoice_tool::einvoice {
namespace {

using testing::hostile_text;
using testing::plain_document;

enum class syntax { cii, ubl };

// A parsed invoice whose values are read back by XPath, with the
// prefixes rsm, ram, udt (CII) and inv, cac, cbc (UBL).
class parsed {
 public:
  explicit parsed(const std::string& xml)
      : doc_(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "invoice.xml", nullptr, XML_PARSE_NONET),
             xmlFreeDoc) {
    if (!doc_) return;
    context_.reset(xmlXPathNewContext(doc_.get()));
    const char* const namespaces[][2] = {
        {"rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"},
        {"ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
        {"udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"},
        {"inv", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"},
        {"cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
        {"cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"},
    };
    for (const auto& ns : namespaces)
      xmlXPathRegisterNs(context_.get(), reinterpret_cast<const xmlChar*>(ns[0]),
                         reinterpret_cast<const xmlChar*>(ns[1]));
  }
  bool ok() const { return doc_ != nullptr; }

  // The texts of all nodes that `path` selects, in document order.
  std::vector<std::string> all(const std::string& path) const {
    std::vector<std::string> texts;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context_.get()), xmlXPathFreeObject);
    if (!result || !result->nodesetval) return texts;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
      texts.emplace_back(content ? reinterpret_cast<const char*>(content) : "");
      xmlFree(content);
    }
    return texts;
  }
  // The one text `path` selects; "<none>" or "<several>" otherwise.
  std::string one(const std::string& path) const {
    std::vector<std::string> texts = all(path);
    if (texts.empty()) return "<none>";
    return texts.size() == 1 ? texts[0] : "<several>";
  }

 private:
  struct context_free {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
  };
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc_;
  std::unique_ptr<xmlXPathContext, context_free> context_;
};

std::string written(syntax s, const document& doc) {
  result<std::string> r = s == syntax::cii ? to_cii(doc) : to_ubl(doc);
  EXPECT_EQ(r.error(), "");
  return r.ok() ? r.value() : "";
}

struct field_path {
  const char* path;
  const char* value;
};

void expect_fields(const std::string& xml, const std::vector<field_path>& fields) {
  parsed p(xml);
  ASSERT_TRUE(p.ok()) << xml;
  for (const auto& f : fields) EXPECT_EQ(p.one(f.path), f.value) << f.path;
}

const char* const cii_settlement = "/rsm:CrossIndustryInvoice/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/";
const char* const cii_agreement = "/rsm:CrossIndustryInvoice/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/";

TEST(CiiWriter, CarriesEveryFieldOfThePlainDocument) {
  std::string s = cii_settlement, a = cii_agreement, line = "//ram:IncludedSupplyChainTradeLineItem/";
  std::string seller = a + "ram:SellerTradeParty/", sum = s + "ram:SpecifiedTradeSettlementHeaderMonetarySummation/";
  expect_fields(written(syntax::cii, plain_document()),
                {
                    {"//rsm:ExchangedDocumentContext/ram:GuidelineSpecifiedDocumentContextParameter/ram:ID",
                     "urn:cen.eu:en16931:2017"},
                    {"/rsm:CrossIndustryInvoice/rsm:ExchangedDocument/ram:ID", "16671"},
                    {"//rsm:ExchangedDocument/ram:TypeCode", "380"},
                    {"//rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString[@format='102']", "20261218"},
                    {(line + "ram:AssociatedDocumentLineDocument/ram:LineID").c_str(), "1"},
                    {(line + "ram:SpecifiedTradeProduct/ram:Name").c_str(), "Label design, December"},
                    {(line + "ram:SpecifiedLineTradeAgreement/ram:NetPriceProductTradePrice/ram:ChargeAmount").c_str(),
                     "100.00"},
                    {(line + "ram:SpecifiedLineTradeDelivery/ram:BilledQuantity[@unitCode='C62']").c_str(), "1"},
                    {(line + "ram:SpecifiedLineTradeSettlement/ram:ApplicableTradeTax/ram:CategoryCode").c_str(), "S"},
                    {(line + "ram:SpecifiedLineTradeSettlement/ram:ApplicableTradeTax/ram:RateApplicablePercent").c_str(),
                     "20"},
                    {(line + "ram:SpecifiedLineTradeSettlement/ram:SpecifiedTradeSettlementLineMonetarySummation/"
                             "ram:LineTotalAmount").c_str(),
                     "100.00"},
                    {(seller + "ram:Name").c_str(), "Bramble Design Ltd"},
                    {(seller + "ram:SpecifiedLegalOrganization/ram:ID").c_str(), "01234567"},
                    {(seller + "ram:SpecifiedLegalOrganization/ram:TradingBusinessName").c_str(), "Bramble Design"},
                    {(seller + "ram:DefinedTradeContact/ram:TelephoneUniversalCommunication/ram:CompleteNumber").c_str(),
                     "+44 113 496 0000"},
                    {(seller + "ram:DefinedTradeContact/ram:EmailURIUniversalCommunication/ram:URIID").c_str(),
                     "accounts@bramble.example"},
                    {(seller + "ram:PostalTradeAddress/ram:PostcodeCode").c_str(), "LS1 4AB"},
                    {(seller + "ram:PostalTradeAddress/ram:CountryID").c_str(), "GB"},
                    {(seller + "ram:SpecifiedTaxRegistration/ram:ID[@schemeID='VA']").c_str(), "GB123456789"},
                    {(a + "ram:BuyerTradeParty/ram:Name").c_str(), "Hollin Foods plc"},
                    {(a + "ram:BuyerTradeParty/ram:PostalTradeAddress/ram:CountryID").c_str(), "GB"},
                    {(a + "ram:BuyerTradeParty/ram:PostalTradeAddress/ram:PostcodeCode").c_str(), "<none>"},
                    {(s + "ram:InvoiceCurrencyCode").c_str(), "GBP"},
                    {(s + "ram:ApplicableTradeTax/ram:CalculatedAmount").c_str(), "20.00"},
                    {(s + "ram:ApplicableTradeTax/ram:TypeCode").c_str(), "VAT"},
                    {(s + "ram:ApplicableTradeTax/ram:BasisAmount").c_str(), "100.00"},
                    {(s + "ram:ApplicableTradeTax/ram:CategoryCode").c_str(), "S"},
                    {(s + "ram:ApplicableTradeTax/ram:RateApplicablePercent").c_str(), "20"},
                    {(s + "ram:SpecifiedTradePaymentTerms/ram:Description").c_str(), "30 days net"},
                    {(s + "ram:SpecifiedTradePaymentTerms/ram:DueDateDateTime/udt:DateTimeString[@format='102']").c_str(),
                     "20270117"},
                    {(sum + "ram:LineTotalAmount").c_str(), "100.00"},
                    {(sum + "ram:TaxBasisTotalAmount").c_str(), "100.00"},
                    {(sum + "ram:TaxTotalAmount[@currencyID='GBP']").c_str(), "20.00"},
                    {(sum + "ram:GrandTotalAmount").c_str(), "120.00"},
                    {(sum + "ram:DuePayableAmount").c_str(), "120.00"},
                });
}

TEST(UblWriter, CarriesEveryFieldOfThePlainDocument) {
  std::string seller = "/inv:Invoice/cac:AccountingSupplierParty/cac:Party/";
  std::string buyer = "/inv:Invoice/cac:AccountingCustomerParty/cac:Party/";
  std::string sum = "/inv:Invoice/cac:LegalMonetaryTotal/", tax = "/inv:Invoice/cac:TaxTotal/";
  std::string line = "/inv:Invoice/cac:InvoiceLine/";
  expect_fields(written(syntax::ubl, plain_document()),
                {
                    {"/inv:Invoice/cbc:CustomizationID", "urn:cen.eu:en16931:2017"},
                    {"/inv:Invoice/cbc:ID", "16671"},
                    {"/inv:Invoice/cbc:IssueDate", "2026-12-18"},
                    {"/inv:Invoice/cbc:DueDate", "2027-01-17"},
                    {"/inv:Invoice/cbc:InvoiceTypeCode", "380"},
                    {"/inv:Invoice/cbc:DocumentCurrencyCode", "GBP"},
                    {(seller + "cac:PartyName/cbc:Name").c_str(), "Bramble Design"},
                    {(seller + "cac:PostalAddress/cbc:PostalZone").c_str(), "LS1 4AB"},
                    {(seller + "cac:PostalAddress/cac:Country/cbc:IdentificationCode").c_str(), "GB"},
                    {(seller + "cac:PartyTaxScheme/cbc:CompanyID").c_str(), "GB123456789"},
                    {(seller + "cac:PartyTaxScheme/cac:TaxScheme/cbc:ID").c_str(), "VAT"},
                    {(seller + "cac:PartyLegalEntity/cbc:RegistrationName").c_str(), "Bramble Design Ltd"},
                    {(seller + "cac:PartyLegalEntity/cbc:CompanyID").c_str(), "01234567"},
                    {(seller + "cac:Contact/cbc:Telephone").c_str(), "+44 113 496 0000"},
                    {(seller + "cac:Contact/cbc:ElectronicMail").c_str(), "accounts@bramble.example"},
                    {(buyer + "cac:PartyLegalEntity/cbc:RegistrationName").c_str(), "Hollin Foods plc"},
                    {(buyer + "cac:PostalAddress/cac:Country/cbc:IdentificationCode").c_str(), "GB"},
                    {(buyer + "cac:PostalAddress/cbc:PostalZone").c_str(), "<none>"},
                    {"/inv:Invoice/cac:PaymentMeans/cbc:PaymentMeansCode", "58"},
                    {"/inv:Invoice/cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:ID", "GB29NWBK60161331926819"},
                    {"/inv:Invoice/cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:Name", "Bramble Design Ltd"},
                    {"/inv:Invoice/cac:PaymentMeans/cac:PayeeFinancialAccount/cac:FinancialInstitutionBranch/cbc:ID",
                     "NWBKGB2L"},
                    {"/inv:Invoice/cac:PaymentTerms/cbc:Note", "30 days net"},
                    {(tax + "cbc:TaxAmount[@currencyID='GBP']").c_str(), "20.00"},
                    {(tax + "cac:TaxSubtotal/cbc:TaxableAmount[@currencyID='GBP']").c_str(), "100.00"},
                    {(tax + "cac:TaxSubtotal/cbc:TaxAmount").c_str(), "20.00"},
                    {(tax + "cac:TaxSubtotal/cac:TaxCategory/cbc:ID").c_str(), "S"},
                    {(tax + "cac:TaxSubtotal/cac:TaxCategory/cbc:Percent").c_str(), "20"},
                    {(sum + "cbc:LineExtensionAmount").c_str(), "100.00"},
                    {(sum + "cbc:TaxExclusiveAmount").c_str(), "100.00"},
                    {(sum + "cbc:TaxInclusiveAmount").c_str(), "120.00"},
                    {(sum + "cbc:PayableAmount").c_str(), "120.00"},
                    {(line + "cbc:ID").c_str(), "1"},
                    {(line + "cbc:InvoicedQuantity[@unitCode='C62']").c_str(), "1"},
                    {(line + "cbc:LineExtensionAmount").c_str(), "100.00"},
                    {(line + "cac:Item/cbc:Name").c_str(), "Label design, December"},
                    {(line + "cac:Item/cac:ClassifiedTaxCategory/cbc:ID").c_str(), "S"},
                    {(line + "cac:Item/cac:ClassifiedTaxCategory/cbc:Percent").c_str(), "20"},
                    {(line + "cac:Price/cbc:PriceAmount").c_str(), "100.00"},
                });
}

// Where each text field of the document lands, in both syntaxes.
struct text_field {
  const char* what;
  std::function<std::string&(document&)> get;
  const char* cii;
  const char* ubl;
};

TEST(Writers, CarryHostileTextsByteForByte) {
  auto seller = [](document& d) -> seller_party& { return d.seller; };
  const text_field fields[] = {
      {"number", [](document& d) -> std::string& { return d.number; }, "//rsm:ExchangedDocument/ram:ID",
       "/inv:Invoice/cbc:ID"},
      {"trading name", [=](document& d) -> std::string& { return seller(d).trading_name; },
       "//ram:TradingBusinessName", "//cac:AccountingSupplierParty//cac:PartyName/cbc:Name"},
      {"legal name", [=](document& d) -> std::string& { return seller(d).legal_name; },
       "//ram:SellerTradeParty/ram:Name", "//cac:AccountingSupplierParty//cbc:RegistrationName"},
      {"seller postcode", [=](document& d) -> std::string& { return seller(d).address.postcode; },
       "//ram:SellerTradeParty//ram:PostcodeCode", "//cac:AccountingSupplierParty//cbc:PostalZone"},
      {"VAT number", [=](document& d) -> std::string& { return seller(d).vat_number; },
       "//ram:SpecifiedTaxRegistration/ram:ID", "//cac:PartyTaxScheme/cbc:CompanyID"},
      {"company number", [=](document& d) -> std::string& { return seller(d).company_number; },
       "//ram:SpecifiedLegalOrganization/ram:ID", "//cac:AccountingSupplierParty//cac:PartyLegalEntity/cbc:CompanyID"},
      {"email", [=](document& d) -> std::string& { return seller(d).email; }, "//ram:URIID",
       "//cbc:ElectronicMail"},
      {"phone", [=](document& d) -> std::string& { return seller(d).phone; }, "//ram:CompleteNumber",
       "//cbc:Telephone"},
      {"buyer name", [](document& d) -> std::string& { return d.buyer.name; },
       "//ram:BuyerTradeParty/ram:Name", "//cac:AccountingCustomerParty//cbc:RegistrationName"},
      {"item name", [](document& d) -> std::string& { return d.item_name; },
       "//ram:SpecifiedTradeProduct/ram:Name", "//cac:Item/cbc:Name"},
      {"account name", [](document& d) -> std::string& { return d.payment.account_name; },
       "//ram:AccountName", "//cac:PayeeFinancialAccount/cbc:Name"},
      {"IBAN", [](document& d) -> std::string& { return d.payment.iban; }, "//ram:IBANID",
       "//cac:PayeeFinancialAccount/cbc:ID"},
      {"BIC", [](document& d) -> std::string& { return d.payment.bic; }, "//ram:BICID",
       "//cac:FinancialInstitutionBranch/cbc:ID"},
      {"terms", [](document& d) -> std::string& { return d.payment.terms; },
       "//ram:SpecifiedTradePaymentTerms/ram:Description", "//cac:PaymentTerms/cbc:Note"},
  };
  const std::string values[] = {hostile_text("a", 12), hostile_text("b", 200), "]]> --> <!-- &amp; \"'\t\r\n end",
                                "日本語のテキスト 🙂"};
  for (const auto& f : fields)
    for (const auto& value : values) {
      document d = plain_document();
      f.get(d) = value;
      EXPECT_EQ(parsed(written(syntax::cii, d)).one(f.cii), value) << f.what;
      EXPECT_EQ(parsed(written(syntax::ubl, d)).one(f.ubl), value) << f.what;
    }
}

// The validation table relies on the helper's texts being as long as asked.
TEST(HostileText, HasTheAskedNumberOfCharactersAndEveryHazard) {
  for (std::size_t length : {12u, 40u, 200u}) {
    std::string text = hostile_text("seed", length);
    std::size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    EXPECT_EQ(characters, length);
    EXPECT_EQ(text.rfind("seed ", 0), 0u);
  }
  std::string text = hostile_text("s", 200);
  for (const char* hazard : {"&", "\"", "'", "<", "ü", "Ł"}) EXPECT_NE(text.find(hazard), std::string::npos) << hazard;
}

TEST(Writers, SplitAddressesIntoStreetLinesAndTown) {
  const struct {
    std::vector<std::string> lines;
    std::vector<std::string> cii_street;  // LineOne, LineTwo, LineThree present
    std::vector<std::string> ubl_street;  // StreetName, AdditionalStreetName, AddressLine/Line
    const char* town;
  } cases[] = {
      {{"Hollin House"}, {"Hollin House"}, {"Hollin House"}, "<none>"},
      {{"4 Mill Lane", "York"}, {"4 Mill Lane"}, {"4 Mill Lane"}, "York"},
      {{"Hollin House", "4 Mill Lane", "York"}, {"Hollin House", "4 Mill Lane"}, {"Hollin House", "4 Mill Lane"}, "York"},
  };
  for (const auto& c : cases) {
    document d = plain_document();
    d.buyer.address.lines = c.lines;
    d.seller.address.lines = c.lines;
    d.seller.address.lines.insert(d.seller.address.lines.begin(), "Unit 3");
    parsed cii(written(syntax::cii, d)), ubl(written(syntax::ubl, d));
    std::string b = "//ram:BuyerTradeParty/ram:PostalTradeAddress/";
    EXPECT_EQ(cii.all(b + "*[self::ram:LineOne or self::ram:LineTwo or self::ram:LineThree]"), c.cii_street);
    EXPECT_EQ(cii.one(b + "ram:CityName"), c.town);
    std::string u = "//cac:AccountingCustomerParty//cac:PostalAddress/";
    EXPECT_EQ(ubl.all(u + "*[self::cbc:StreetName or self::cbc:AdditionalStreetName or self::cac:AddressLine]"),
              c.ubl_street);
    EXPECT_EQ(ubl.one(u + "cbc:CityName"), c.town);

    // The seller has one more street line before the same town.
    std::vector<std::string> seller_street = c.cii_street;
    seller_street.insert(seller_street.begin(), "Unit 3");
    if (c.lines.size() == 1) seller_street = {"Unit 3"};
    std::string sa = "//ram:SellerTradeParty/ram:PostalTradeAddress/";
    EXPECT_EQ(cii.all(sa + "*[self::ram:LineOne or self::ram:LineTwo or self::ram:LineThree]"), seller_street);
    EXPECT_EQ(cii.one(sa + "ram:CityName"), c.lines.size() == 1 ? "Hollin House" : c.town);
  }
}

TEST(Writers, PayToASortCodeAndAccountWithoutAnIban) {
  document d = plain_document();
  d.payment.iban.clear();
  d.payment.bic.clear();
  d.payment.sort_code = "601613";
  d.payment.account_number = "31926819";
  expect_fields(written(syntax::cii, d),
                {
                    {"//ram:SpecifiedTradeSettlementPaymentMeans/ram:TypeCode", "30"},
                    {"//ram:PayeePartyCreditorFinancialAccount/ram:ProprietaryID", "60161331926819"},
                    {"//ram:PayeePartyCreditorFinancialAccount/ram:AccountName", "Bramble Design Ltd"},
                    {"//ram:IBANID", "<none>"},
                    {"//ram:BICID", "<none>"},
                });
  expect_fields(written(syntax::ubl, d),
                {
                    {"//cac:PaymentMeans/cbc:PaymentMeansCode", "30"},
                    {"//cac:PayeeFinancialAccount/cbc:ID", "60161331926819"},
                    {"//cac:FinancialInstitutionBranch", "<none>"},
                });
}

TEST(Writers, LeaveOutOptionalFieldsThatAreEmpty) {
  document d = plain_document();
  d.seller.trading_name.clear();
  d.seller.company_number.clear();
  d.seller.email.clear();
  d.seller.phone.clear();
  d.payment.account_name.clear();
  d.payment.terms.clear();
  expect_fields(written(syntax::cii, d), {
                                             {"//ram:SpecifiedLegalOrganization", "<none>"},
                                             {"//ram:DefinedTradeContact", "<none>"},
                                             {"//ram:AccountName", "<none>"},
                                             {"//ram:SpecifiedTradePaymentTerms/ram:Description", "<none>"},
                                             {"//ram:DueDateDateTime/udt:DateTimeString", "20270117"},
                                         });
  expect_fields(written(syntax::ubl, d), {
                                             {"//cac:PartyName", "<none>"},
                                             {"//cac:Contact", "<none>"},
                                             {"//cac:PartyLegalEntity/cbc:CompanyID", "<none>"},
                                             {"//cac:PayeeFinancialAccount/cbc:Name", "<none>"},
                                             {"//cac:PaymentTerms", "<none>"},
                                         });
}

TEST(Writers, WriteAmountsFromExactPence) {
  document d = plain_document();
  d.net_pence = 851063821;
  d.vat_rate = "17.5";
  d.vat_pence = 148936169;
  d.total_pence = 999999990;
  expect_fields(written(syntax::cii, d), {
                                             {"//ram:ApplicableHeaderTradeSettlement/ram:ApplicableTradeTax/ram:BasisAmount",
                                              "8510638.21"},
                                             {"//ram:GrandTotalAmount", "9999999.90"},
                                             {"//ram:TaxTotalAmount", "1489361.69"},
                                             {"//ram:ApplicableHeaderTradeSettlement/ram:ApplicableTradeTax/"
                                              "ram:RateApplicablePercent",
                                              "17.5"},
                                         });
  expect_fields(written(syntax::ubl, d), {
                                             {"//cac:LegalMonetaryTotal/cbc:PayableAmount", "9999999.90"},
                                             {"//cac:TaxTotal/cbc:TaxAmount", "1489361.69"},
                                         });
}

TEST(Writers, RefuseADocumentThatFailsItsCheck) {
  document d = plain_document();
  d.due_date = "2026-12-01";
  for (const result<std::string>& r : {to_cii(d), to_ubl(d)}) {
    EXPECT_EQ(r.error(), "due date 2026-12-01 is before the issue date 2026-12-18");
    EXPECT_FALSE(r.ok());
  }
}

TEST(Writers, DeclareUtf8AndEscapeMarkup) {
  document d = plain_document();
  d.item_name = "Fish & <chips> \"to go\"";
  for (const std::string& xml : {to_cii(d).value(), to_ubl(d).value()}) {
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_NE(xml.find(">Fish &amp; &lt;chips&gt; &quot;to go&quot;</"), std::string::npos) << xml;
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::einvoice
