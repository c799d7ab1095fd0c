/*
 * Builds invoice and credit note documents from shared samples, serialises them with to_cii() and
 * to_ubl(), and checks the XML. Most tests go through written(), which reports a writer error as a
 * test failure, then parsed, which reads values back by XPath; expect_fields() joins the two for
 * tables of paths. Where element order, indentation or escaping matters, the raw text is compared
 * instead, since a parser would hide the difference. Expected amounts are literals worked out from
 * the sample lines, so a change to a sample document means recalculating them here.
 */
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
using testing::joiners_week;
using testing::line_of;
using testing::plain_document;
using testing::with_lines;

// Chooses the writer that written() calls. It does not say whether the document is an invoice or a
// credit note: that comes from the document itself, so the same ubl value yields an inv:Invoice
// root or a cn:CreditNote root, and the paths of a test have to match.
enum class syntax { cii, ubl };

// A parsed invoice whose values are read back by XPath, with the
// prefixes rsm, ram, udt (CII) and inv, cn, cac, cbc (UBL).
class parsed {
 public:
  // Parses from memory; "invoice.xml" is only the name libxml2 uses in its messages, and no such
  // file is read. XML_PARSE_NONET keeps the parser from fetching anything over the network. The
  // deleter is passed here because doc_ uses a function pointer type as its deleter, which has no
  // usable default.
  explicit parsed(const std::string& xml)
      : doc_(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "invoice.xml", nullptr, XML_PARSE_NONET),
             xmlFreeDoc) {
    // Text that is not well formed leaves both doc_ and context_ null. The constructor does not
    // fail the test by itself; ok() is how a caller finds out, as expect_fields() does before it
    // reads any path.
    if (!doc_) return;
    // The context is bound to this document, so absolute paths start at its root. It keeps a plain
    // pointer to the document and does not own it, which is why the order of the two members below
    // matters.
    context_.reset(xmlXPathNewContext(doc_.get()));
    // XPath 1.0 has no default namespace: a name without a prefix matches only elements in no
    // namespace. UBL roots are written without a prefix, so inv and cn are made up here to reach
    // them. Matching goes by URI, not by the prefix the XML uses. The CII output also declares
    // qdt, which is not in this table, so a path that needs it needs a new row first.
    const char* const namespaces[][2] = {
        {"rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"},
        {"ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
        {"udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"},
        {"inv", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"},
        {"cn", "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"},
        {"cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
        {"cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"},
    };
    // libxml2 takes its strings as unsigned char (xmlChar), hence the casts; the bytes are UTF-8
    // on both sides and are not converted.
    for (const auto& ns : namespaces)
      xmlXPathRegisterNs(context_.get(), reinterpret_cast<const xmlChar*>(ns[0]),
                         reinterpret_cast<const xmlChar*>(ns[1]));
  }
  // False when the text did not parse, which includes the empty string that written() returns
  // after a writer error.
  bool ok() const { return doc_ != nullptr; }

  // The texts of all nodes that `path` selects, in document order.
  std::vector<std::string> all(const std::string& path) const {
    std::vector<std::string> texts;
    // The evaluated object is allocated by libxml2 and owned here, so it is released on the early
    // return below as well as at the end.
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context_.get()), xmlXPathFreeObject);
    if (!result || !result->nodesetval) return texts;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      // The content of an element is the text of all its descendants joined together, including
      // the indentation between child elements. Paths whose value is compared should therefore end
      // at an element that holds only text, such as cac:AddressLine/cbc:Line and not
      // cac:AddressLine. The returned string is a fresh allocation that the caller must free.
      xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
      // The string is copied before xmlFree() releases the buffer; a null content counts as an
      // empty text, so the node is still counted and positions in the vector stay aligned with the
      // nodes.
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
  // A deleter with its own type can be default constructed, so context_ can start empty and be
  // filled in the constructor body after the parse is known to have worked. A function pointer
  // deleter, as doc_ has, would have to be supplied at construction.
  struct context_free {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
  };
  // Declared before context_ on purpose: members are destroyed in reverse order, so the context
  // that points into the document goes first and the document after it. Swapping the two would
  // leave the context pointing at a freed document while it is being destroyed.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc_;
  std::unique_ptr<xmlXPathContext, context_free> context_;
};

// Writes `doc` and returns the XML, or "" after recording a failure that shows the writer's
// reason. It does not stop the test, so later expectations on the result fail too; the first
// message is the one to read. UBL is written in its plain flavour, so Peppol tests call to_ubl()
// themselves, and so do tests that expect an error.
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
  // ASSERT_TRUE returns from this helper only, not from the calling test, so a test that checks
  // CII and then UBL still checks UBL after a CII parse failure. The XML is printed because there
  // are no values to show.
  ASSERT_TRUE(p.ok()) << xml;
  // EXPECT_EQ compares a std::string with a C string, so the contents are compared, not the
  // pointers. It carries on after a mismatch, so one run lists all wrong fields, each named by its
  // path.
  for (const auto& f : fields) EXPECT_EQ(p.one(f.path), f.value) << f.path;
}

// The paths of the two header groups, written from the root so that they cannot match the line
// level groups, which also hold ram:ApplicableTradeTax. Both end in a slash, ready for a child
// name. They are C strings, so one side of a + has to be made a std::string first.
const char* const cii_settlement = "/rsm:CrossIndustryInvoice/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/";
const char* const cii_agreement = "/rsm:CrossIndustryInvoice/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/";

// One line of 1 x 100.00 at 20 % gives 20.00 of VAT and 120.00 due. Dates are written as eight
// digits with format 102, so 2026-12-18 becomes 20261218, and the due date 30 days later is
// 20270117. The payment code is 30 although the account is an IBAN, because code 58 needs euro as
// well and this document is in GBP.
TEST(CiiWriter, CarriesEveryFieldOfThePlainDocument) {
  // The line path may start with // because this document has a single line; with two, one() would
  // answer "<several>".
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
                    {(s + "ram:PaymentReference").c_str(), "16671"},
                    {(s + "ram:InvoiceCurrencyCode").c_str(), "GBP"},
                    {(s + "ram:SpecifiedTradeSettlementPaymentMeans/ram:TypeCode").c_str(), "30"},
                    {(s + "ram:SpecifiedTradeSettlementPaymentMeans/ram:PayeePartyCreditorFinancialAccount/ram:IBANID")
                         .c_str(),
                     "GB29NWBK60161331926819"},
                    {(s + "ram:ApplicableTradeTax/ram:TaxPointDate").c_str(), "<none>"},
                    {"//rsm:ExchangedDocument/ram:IncludedNote", "<none>"},
                    {(a + "ram:BuyerReference").c_str(), "<none>"},
                    {(a + "ram:BuyerOrderReferencedDocument").c_str(), "<none>"},
                    {(line + "ram:SpecifiedLineTradeSettlement/ram:SpecifiedTradeAllowanceCharge").c_str(), "<none>"},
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

// The same document and amounts as in the CII test, under UBL's names. Dates keep their hyphens
// here, and the seller's two names go to different places: the trading name to PartyName and the
// legal name to PartyLegalEntity, and the account's holder is written beside its number.
TEST(UblWriter, CarriesEveryFieldOfThePlainDocument) {
  std::string seller = "/inv:Invoice/cac:AccountingSupplierParty/cac:Party/";
  std::string buyer = "/inv:Invoice/cac:AccountingCustomerParty/cac:Party/";
  // Children of cac:TaxTotal are named directly, not with //, because cbc:TaxAmount occurs twice:
  // once as the total and once inside the subtotal. Both are 20.00 here, but a // path would
  // select the two nodes and read "<several>".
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
                    {"/inv:Invoice/cac:PaymentMeans/cbc:PaymentMeansCode", "30"},
                    {"/inv:Invoice/cac:PaymentMeans/cbc:PaymentID", "16671"},
                    {"/inv:Invoice/cbc:Note", "<none>"},
                    {"/inv:Invoice/cbc:TaxPointDate", "<none>"},
                    {"/inv:Invoice/cbc:BuyerReference", "<none>"},
                    {"/inv:Invoice/cac:OrderReference", "<none>"},
                    {(line + "cac:AllowanceCharge").c_str(), "<none>"},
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
                    {(line + "cac:Price/cbc:PriceAmount[@currencyID='GBP']").c_str(), "100.00"},
                });
}

// Where each text field of the document lands, in both syntaxes.
struct text_field {
  // Only a label for the failure message, which would otherwise show two long texts and not say
  // which field they were in.
  const char* what;
  // Returns a reference into the document passed in, so one loop can overwrite any of the fields.
  // The accessor must be given a document that outlives the use of that reference.
  std::function<std::string&(document&)> get;
  const char* cii;
  const char* ubl;
};

// Puts one difficult text at a time into one field, writes the document in both syntaxes and
// expects to read exactly the same bytes back. With 19 fields and 4 values that is 76 documents,
// each written twice. A new text field of the document belongs in this table with its path in both
// syntaxes.
TEST(Writers, CarryHostileTextsByteForByte) {
  // The return types of these lambdas are spelled out because a lambda without one returns by
  // value: the assignment through get() would then change a copy, and the document would be
  // written with its old text.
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
      {"item name", [](document& d) -> std::string& { return d.lines[0].item_name; },
       "//ram:SpecifiedTradeProduct/ram:Name", "//cac:Item/cbc:Name"},
      {"buyer town", [](document& d) -> std::string& { return d.buyer.address.town; },
       "//ram:BuyerTradeParty//ram:CityName", "//cac:AccountingCustomerParty//cbc:CityName"},
      {"buyer reference", [](document& d) -> std::string& { return d.references.buyer_reference; },
       "//ram:BuyerReference", "/inv:Invoice/cbc:BuyerReference"},
      {"order reference", [](document& d) -> std::string& { return d.references.order_reference; },
       "//ram:BuyerOrderReferencedDocument/ram:IssuerAssignedID", "/inv:Invoice/cac:OrderReference/cbc:ID"},
      {"note", [](document& d) -> std::string& { return d.references.note; },
       "//rsm:ExchangedDocument/ram:IncludedNote/ram:Content", "/inv:Invoice/cbc:Note"},
      {"payment reference", [](document& d) -> std::string& { return d.payment_reference; },
       "//ram:PaymentReference", "//cac:PaymentMeans/cbc:PaymentID"},
      {"account name", [](document& d) -> std::string& { return d.payment.account_name; },
       "//ram:AccountName", "//cac:PayeeFinancialAccount/cbc:Name"},
      {"IBAN", [](document& d) -> std::string& { return d.payment.iban; }, "//ram:IBANID",
       "//cac:PayeeFinancialAccount/cbc:ID"},
      {"BIC", [](document& d) -> std::string& { return d.payment.bic; }, "//ram:BICID",
       "//cac:FinancialInstitutionBranch/cbc:ID"},
      {"terms", [](document& d) -> std::string& { return d.payment.terms; },
       "//ram:SpecifiedTradePaymentTerms/ram:Description", "//cac:PaymentTerms/cbc:Note"},
  };
  // The third value holds what ends or opens other XML constructs, and the text "&amp;", which
  // must come back as those five characters, so its ampersand has to be escaped again. Its
  // carriage return is there because XML parsers turn a raw CR LF into LF; it survives only if
  // written as a character reference. The last value needs three and four byte UTF-8 sequences.
  const std::string values[] = {hostile_text("a", 12), hostile_text("b", 200), "]]> --> <!-- &amp; \"'\t\r\n end",
                                "日本語のテキスト 🙂"};
  for (const auto& f : fields)
    for (const auto& value : values) {
      // A fresh document for each pair, so a text from the previous round cannot stay behind and a
      // failure points at one field only.
      document d = plain_document();
      f.get(d) = value;
      // written() also fails the test if the writer refuses the document, so these two lines show
      // that such texts are accepted as well as carried unchanged. The temporary parsed object
      // lives until the comparison is done, and one() returns a copy.
      EXPECT_EQ(parsed(written(syntax::cii, d)).one(f.cii), value) << f.what;
      EXPECT_EQ(parsed(written(syntax::ubl, d)).one(f.ubl), value) << f.what;
    }
}

// The validation table relies on the helper's texts being as long as asked.
TEST(HostileText, HasTheAskedNumberOfCharactersAndEveryHazard) {
  for (std::size_t length : {12u, 40u, 200u}) {
    std::string text = hostile_text("seed", length);
    std::size_t characters = 0;
    // Counts characters, not bytes: in UTF-8 each byte after the first of a character has the form
    // 10xxxxxx, and those are skipped. For "ü", bytes C3 BC, the mask gives C0 and then 80, so it
    // adds one. A helper that measured its length in bytes would fail here as soon as its text
    // held such a letter.
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    EXPECT_EQ(characters, length);
    // rfind() with position 0 can match only at the very start, so this asks whether the text
    // begins with the seed. The seed is what makes texts for different fields distinguishable.
    EXPECT_EQ(text.rfind("seed ", 0), 0u);
  }
  std::string text = hostile_text("s", 200);
  // Looked for at length 200 only. "ü" and "Ł" are searched as their UTF-8 byte sequences, so a
  // helper that cut a character in half or used another encoding would not satisfy this.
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
    // The seller gets the same lines with one more in front, which makes the longest case four
    // lines: three for the street, filling LineOne to LineThree, and the last for the town.
    d.seller.address.lines.insert(d.seller.address.lines.begin(), "Unit 3");
    parsed cii(written(syntax::cii, d)), ubl(written(syntax::ubl, d));
    std::string b = "//ram:BuyerTradeParty/ram:PostalTradeAddress/";
    // Selecting the three names together and comparing a whole vector checks the values, their
    // order and that there is no further street line. Asking for LineOne and LineTwo separately
    // would not notice an unexpected LineThree.
    EXPECT_EQ(cii.all(b + "*[self::ram:LineOne or self::ram:LineTwo or self::ram:LineThree]"), c.cii_street);
    EXPECT_EQ(cii.one(b + "ram:CityName"), c.town);
    std::string u = "//cac:AccountingCustomerParty//cac:PostalAddress/";
    // No buyer here has more than two street lines, so the AddressLine alternative should select
    // nothing; it is in the path so that a third line written by mistake would show up in the
    // vector.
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

// Without an IBAN the account identifier is the sort code followed by the account number: 601613
// and 31926819 give 60161331926819. CII has a different element for such an account, ProprietaryID
// in place of IBANID, whereas UBL uses the same cbc:ID for both.
TEST(Writers, PayToASortCodeAndAccountWithoutAnIban) {
  document d = plain_document();
  d.payment.iban.clear();
  // The sample has a BIC, so it has to be cleared too for the tests below to show that neither
  // ram:BICID nor UBL's FinancialInstitutionBranch is written as an empty shell.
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

// Empty fields must take their enclosing group with them once nothing is left in it. The company
// number and trading name share one CII group, and the phone and email another, so both members of
// each pair are cleared before the group is expected to be gone.
TEST(Writers, LeaveOutOptionalFieldsThatAreEmpty) {
  document d = plain_document();
  d.seller.trading_name.clear();
  d.seller.company_number.clear();
  d.seller.email.clear();
  d.seller.phone.clear();
  d.payment.account_name.clear();
  d.payment.terms.clear();
  // In CII the due date sits in the same payment terms group as the description, so the group has
  // to stay when only the terms are empty. The last row guards against dropping the date along
  // with them.
  expect_fields(written(syntax::cii, d), {
                                             {"//ram:SpecifiedLegalOrganization", "<none>"},
                                             {"//ram:DefinedTradeContact", "<none>"},
                                             {"//ram:AccountName", "<none>"},
                                             {"//ram:SpecifiedTradePaymentTerms/ram:Description", "<none>"},
                                             {"//ram:DueDateDateTime/udt:DateTimeString", "20270117"},
                                         });
  // UBL keeps the due date in the header, so cac:PaymentTerms has nothing else to hold here and
  // disappears completely, unlike its CII counterpart.
  expect_fields(written(syntax::ubl, d), {
                                             {"//cac:PartyName", "<none>"},
                                             {"//cac:Contact", "<none>"},
                                             {"//cac:PartyLegalEntity/cbc:CompanyID", "<none>"},
                                             {"//cac:PayeeFinancialAccount/cbc:Name", "<none>"},
                                             {"//cac:PaymentTerms", "<none>"},
                                         });
}

// Amounts near ten million with pence, which would show any loss of digits or switch to exponent
// form. 17.5 % of 8510638.21 is 1489361.68675, rounded to 1489361.69, and the sum is 9999999.90.
// The trailing zero must be written, while the rate stays "17.5" without padding.
TEST(Writers, WriteAmountsFromExactPence) {
  document d = with_lines(plain_document(), {line_of("Works", "1", "C62", "8510638.21", "", vat_category::standard,
                                                     "17.5")},
                          "");
  // Checks the sample's own arithmetic in pence before any XML is looked at, so a wrong total in
  // the document is not taken for a formatting error of the writers. A mismatch ends the test, as
  // the literals below would mean nothing.
  ASSERT_EQ(d.totals.due_pence, 999999990);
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

// The sample is issued on 2026-12-18, so this due date lies 17 days before it. Both writers have
// to give the same message, as the reason comes from the document check that precedes writing and
// not from either syntax.
TEST(Writers, RefuseADocumentThatFailsItsCheck) {
  document d = plain_document();
  d.due_date = "2026-12-01";
  // Calls the writers directly: written() would report the expected error as a failure. Both
  // error() and ok() are checked, so a result that carried a reason but still counted as a success
  // would be caught.
  for (const result<std::string>& r : {to_cii(d), to_ubl(d)}) {
    EXPECT_EQ(r.error(), "due date 2026-12-01 is before the issue date 2026-12-18");
    EXPECT_FALSE(r.ok());
  }
}

// Looks at the raw text because a parser would give back the same name whichever way it had been
// escaped. In element text XML does not require a quotation mark to be escaped, but the writers do
// it, and this test fixes that form.
TEST(Writers, DeclareUtf8AndEscapeMarkup) {
  document d = plain_document();
  d.lines[0].item_name = "Fish & <chips> \"to go\"";
  for (const std::string& xml : {to_cii(d).value(), to_ubl(d).value()}) {
    // The declaration must be the very first bytes and be followed by a line feed; XML allows
    // nothing before it, not even white space.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    // The > in front and the </ behind anchor the match to the whole content of one element, so
    // extra text on either side of the name would not pass.
    EXPECT_NE(xml.find(">Fish &amp; &lt;chips&gt; &quot;to go&quot;</"), std::string::npos) << xml;
  }
}

// Five lines with different units, two tax rates and one discount, checked in both syntaxes
// against one table. The third line shows why price and net are separate columns: its price stays
// 8.99 before the discount, while its net is 8.54 after taking off 0.45. For the others net is
// quantity times price, such as 14 x 12.40 = 173.60.
TEST(Writers, CarryEveryLineWithItsQuantityUnitPriceAndCategory) {
  const struct {
    const char* quantity;
    const char* unit;
    const char* price;
    const char* net;
    const char* rate;
  } lines[] = {
      {"3", "DAY", "220.00", "660.00", "20"},
      {"14", "MTR", "12.40", "173.60", "20"},
      {"1", "C62", "8.99", "8.54", "20"},
      {"1", "C62", "46.25", "46.25", "20"},
      {"1", "C62", "89.99", "89.99", "5"},
  };
  parsed cii(written(syntax::cii, joiners_week())), ubl(written(syntax::ubl, joiners_week()));
  // The loop below reads five positions and would not notice a sixth line, so the number of lines
  // is checked first in each syntax.
  EXPECT_EQ(cii.all("//ram:IncludedSupplyChainTradeLineItem").size(), 5u);
  EXPECT_EQ(ubl.all("/inv:Invoice/cac:InvoiceLine").size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    // XPath positions start at 1, and so do the line numbers the writers give, so the same text
    // serves to select a line and as its expected ID. The ID check therefore also shows that lines
    // are written in document order.
    std::string n = std::to_string(i + 1);
    std::string c = "//ram:IncludedSupplyChainTradeLineItem[" + n + "]/";
    std::string u = "/inv:Invoice/cac:InvoiceLine[" + n + "]/";
    EXPECT_EQ(cii.one(c + "ram:AssociatedDocumentLineDocument/ram:LineID"), n);
    EXPECT_EQ(cii.one(c + "ram:SpecifiedLineTradeDelivery/ram:BilledQuantity[@unitCode='" + lines[i].unit + "']"),
              lines[i].quantity);
    EXPECT_EQ(cii.one(c + "ram:SpecifiedLineTradeAgreement/ram:NetPriceProductTradePrice/ram:ChargeAmount"),
              lines[i].price);
    EXPECT_EQ(cii.one(c + "ram:SpecifiedLineTradeSettlement/ram:SpecifiedTradeSettlementLineMonetarySummation/"
                          "ram:LineTotalAmount"),
              lines[i].net);
    EXPECT_EQ(cii.one(c + "ram:SpecifiedLineTradeSettlement/ram:ApplicableTradeTax/ram:RateApplicablePercent"),
              lines[i].rate);
    EXPECT_EQ(ubl.one(u + "cbc:ID"), n);
    EXPECT_EQ(ubl.one(u + "cbc:InvoicedQuantity[@unitCode='" + lines[i].unit + "']"), lines[i].quantity);
    EXPECT_EQ(ubl.one(u + "cac:Price/cbc:PriceAmount"), lines[i].price);
    EXPECT_EQ(ubl.one(u + "cbc:LineExtensionAmount"), lines[i].net);
    EXPECT_EQ(ubl.one(u + "cac:Item/cac:ClassifiedTaxCategory/cbc:Percent"), lines[i].rate);
  }
  std::string sum = cii_settlement + std::string("ram:SpecifiedTradeSettlementHeaderMonetarySummation/");
  // Lines are grouped by tax rate. The 20 % group is 660.00 + 173.60 + 8.54 + 46.25 = 888.39,
  // using the discounted net of the third line, and the 5 % group is the single 89.99.
  EXPECT_EQ(cii.all(cii_settlement + std::string("ram:ApplicableTradeTax/ram:BasisAmount")),
            (std::vector<std::string>{"888.39", "89.99"}));
  // 20 % of 888.39 is 177.678, written as 177.68, and 5 % of 89.99 is 4.4995, written as 4.50. The
  // vectors follow the order of the bases above, so the entries with the same index belong
  // together.
  EXPECT_EQ(cii.all(cii_settlement + std::string("ram:ApplicableTradeTax/ram:CalculatedAmount")),
            (std::vector<std::string>{"177.68", "4.50"}));
  EXPECT_EQ(cii.all(cii_settlement + std::string("ram:ApplicableTradeTax/ram:RateApplicablePercent")),
            (std::vector<std::string>{"20", "5"}));
  // The header totals have to agree with the breakdown: 888.39 + 89.99 = 978.38 net, 177.68 + 4.50
  // = 182.18 tax, and together 1160.56.
  EXPECT_EQ(cii.one(sum + "ram:LineTotalAmount"), "978.38");
  EXPECT_EQ(cii.one(sum + "ram:TaxTotalAmount"), "182.18");
  EXPECT_EQ(cii.one(sum + "ram:GrandTotalAmount"), "1160.56");
  EXPECT_EQ(ubl.all("/inv:Invoice/cac:TaxTotal/cac:TaxSubtotal/cbc:TaxableAmount"),
            (std::vector<std::string>{"888.39", "89.99"}));
  EXPECT_EQ(ubl.all("/inv:Invoice/cac:TaxTotal/cac:TaxSubtotal/cbc:TaxAmount"),
            (std::vector<std::string>{"177.68", "4.50"}));
  EXPECT_EQ(ubl.one("/inv:Invoice/cac:TaxTotal/cbc:TaxAmount"), "182.18");
  EXPECT_EQ(ubl.one("/inv:Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount"), "1160.56");
}

// The discounted line byte for byte: the price before the discount, and the
// discount as an allowance of its percentage of the gross.
TEST(Writers, WriteADiscountAsALineAllowance) {
  std::string cii = written(syntax::cii, joiners_week());
  std::string ubl = written(syntax::ubl, joiners_week());
  // The discount is 5 % of 8.99, which is 0.4495 and is written as 0.45, leaving 8.54 as the line
  // total. Both schemas prescribe the order of child elements, so the block is compared as text:
  // paths alone would accept the right values in a wrong order.
  const char* const cii_line =
      "    <ram:IncludedSupplyChainTradeLineItem>\n"
      "      <ram:AssociatedDocumentLineDocument>\n"
      "        <ram:LineID>3</ram:LineID>\n"
      "      </ram:AssociatedDocumentLineDocument>\n"
      "      <ram:SpecifiedTradeProduct>\n"
      "        <ram:Name>Screws</ram:Name>\n"
      "      </ram:SpecifiedTradeProduct>\n"
      "      <ram:SpecifiedLineTradeAgreement>\n"
      "        <ram:NetPriceProductTradePrice>\n"
      "          <ram:ChargeAmount>8.99</ram:ChargeAmount>\n"
      "        </ram:NetPriceProductTradePrice>\n"
      "      </ram:SpecifiedLineTradeAgreement>\n"
      "      <ram:SpecifiedLineTradeDelivery>\n"
      "        <ram:BilledQuantity unitCode=\"C62\">1</ram:BilledQuantity>\n"
      "      </ram:SpecifiedLineTradeDelivery>\n"
      "      <ram:SpecifiedLineTradeSettlement>\n"
      "        <ram:ApplicableTradeTax>\n"
      "          <ram:TypeCode>VAT</ram:TypeCode>\n"
      "          <ram:CategoryCode>S</ram:CategoryCode>\n"
      "          <ram:RateApplicablePercent>20</ram:RateApplicablePercent>\n"
      "        </ram:ApplicableTradeTax>\n"
      "        <ram:SpecifiedTradeAllowanceCharge>\n"
      "          <ram:ChargeIndicator>\n"
      "            <udt:Indicator>false</udt:Indicator>\n"
      "          </ram:ChargeIndicator>\n"
      "          <ram:CalculationPercent>5</ram:CalculationPercent>\n"
      "          <ram:BasisAmount>8.99</ram:BasisAmount>\n"
      "          <ram:ActualAmount>0.45</ram:ActualAmount>\n"
      "          <ram:ReasonCode>95</ram:ReasonCode>\n"
      "          <ram:Reason>Discount</ram:Reason>\n"
      "        </ram:SpecifiedTradeAllowanceCharge>\n"
      "        <ram:SpecifiedTradeSettlementLineMonetarySummation>\n"
      "          <ram:LineTotalAmount>8.54</ram:LineTotalAmount>\n"
      "        </ram:SpecifiedTradeSettlementLineMonetarySummation>\n"
      "      </ram:SpecifiedLineTradeSettlement>\n"
      "    </ram:IncludedSupplyChainTradeLineItem>\n";
  // UBL places the allowance before the item and the price, and writes the percentage as 5, not as
  // a fraction. Unlike the CII line, its amounts each carry the currency as an attribute.
  const char* const ubl_line =
      "  <cac:InvoiceLine>\n"
      "    <cbc:ID>3</cbc:ID>\n"
      "    <cbc:InvoicedQuantity unitCode=\"C62\">1</cbc:InvoicedQuantity>\n"
      "    <cbc:LineExtensionAmount currencyID=\"GBP\">8.54</cbc:LineExtensionAmount>\n"
      "    <cac:AllowanceCharge>\n"
      "      <cbc:ChargeIndicator>false</cbc:ChargeIndicator>\n"
      "      <cbc:AllowanceChargeReasonCode>95</cbc:AllowanceChargeReasonCode>\n"
      "      <cbc:AllowanceChargeReason>Discount</cbc:AllowanceChargeReason>\n"
      "      <cbc:MultiplierFactorNumeric>5</cbc:MultiplierFactorNumeric>\n"
      "      <cbc:Amount currencyID=\"GBP\">0.45</cbc:Amount>\n"
      "      <cbc:BaseAmount currencyID=\"GBP\">8.99</cbc:BaseAmount>\n"
      "    </cac:AllowanceCharge>\n"
      "    <cac:Item>\n"
      "      <cbc:Name>Screws</cbc:Name>\n"
      "      <cac:ClassifiedTaxCategory>\n"
      "        <cbc:ID>S</cbc:ID>\n"
      "        <cbc:Percent>20</cbc:Percent>\n"
      "        <cac:TaxScheme>\n"
      "          <cbc:ID>VAT</cbc:ID>\n"
      "        </cac:TaxScheme>\n"
      "      </cac:ClassifiedTaxCategory>\n"
      "    </cac:Item>\n"
      "    <cac:Price>\n"
      "      <cbc:PriceAmount currencyID=\"GBP\">8.99</cbc:PriceAmount>\n"
      "    </cac:Price>\n"
      "  </cac:InvoiceLine>\n";
  // The literals include the indentation and the final line feed, so a change in nesting depth or
  // white space fails here too. The whole document is printed on failure, since a failed search
  // cannot show where the texts differ.
  EXPECT_NE(cii.find(cii_line), std::string::npos) << cii;
  EXPECT_NE(ubl.find(ubl_line), std::string::npos) << ubl;
}

// Z and E lines write rate 0; the E breakdown carries its reason, the
// others none.
TEST(Writers, WriteZeroRatedAndExemptLinesAndTheirBreakdown) {
  // The rate is left empty for the zero rated and exempt lines, and the last argument is the
  // exemption reason, which belongs to the document and not to a line. The bases are 2 x 7.25 =
  // 14.50, 150.00 and 60.00; only the last bears tax, 17.5 % of 60.00 = 10.50.
  document d = with_lines(plain_document(),
                          {line_of("Books", "2", "C62", "7.25", "", vat_category::zero_rated, ""),
                           line_of("Exam fee", "1", "C62", "150", "", vat_category::exempt, ""),
                           line_of("Design", "1", "HUR", "60", "", vat_category::standard, "17.5")},
                          "Exempt: examination services");
  parsed cii(written(syntax::cii, d)), ubl(written(syntax::ubl, d));
  std::string tax = cii_settlement + std::string("ram:ApplicableTradeTax/");
  // This path stays inside the line level settlement, while `tax` starts from the header
  // settlement. Both hold ram:ApplicableTradeTax, and a plain // path would mix the three line
  // entries with the three breakdown entries.
  EXPECT_EQ(cii.all("//ram:SpecifiedLineTradeSettlement/ram:ApplicableTradeTax/ram:CategoryCode"),
            (std::vector<std::string>{"Z", "E", "S"}));
  EXPECT_EQ(cii.all("//ram:SpecifiedLineTradeSettlement/ram:ApplicableTradeTax/ram:RateApplicablePercent"),
            (std::vector<std::string>{"0", "0", "17.5"}));
  EXPECT_EQ(cii.all(tax + "ram:CategoryCode"), (std::vector<std::string>{"Z", "E", "S"}));
  EXPECT_EQ(cii.all(tax + "ram:RateApplicablePercent"), (std::vector<std::string>{"0", "0", "17.5"}));
  EXPECT_EQ(cii.all(tax + "ram:BasisAmount"), (std::vector<std::string>{"14.50", "150.00", "60.00"}));
  EXPECT_EQ(cii.all(tax + "ram:CalculatedAmount"), (std::vector<std::string>{"0.00", "0.00", "10.50"}));
  // Comparing the whole list shows that there is exactly one reason in the breakdown. The next
  // check goes from the category code E up to its parent and down again, which shows that the
  // reason sits in the exempt entry and not in one of the others.
  EXPECT_EQ(cii.all(tax + "ram:ExemptionReason"), (std::vector<std::string>{"Exempt: examination services"}));
  EXPECT_EQ(cii.one(tax + "ram:CategoryCode[.='E']/../ram:ExemptionReason"), "Exempt: examination services");

  std::string sub = "/inv:Invoice/cac:TaxTotal/cac:TaxSubtotal/";
  EXPECT_EQ(ubl.all("//cac:ClassifiedTaxCategory/cbc:ID"), (std::vector<std::string>{"Z", "E", "S"}));
  EXPECT_EQ(ubl.all("//cac:ClassifiedTaxCategory/cbc:Percent"), (std::vector<std::string>{"0", "0", "17.5"}));
  // UBL uses similar tax category groups on lines and in the breakdown. The reason is written in
  // the breakdown only, so none may appear on a line.
  EXPECT_EQ(ubl.all("//cac:ClassifiedTaxCategory/cbc:TaxExemptionReason"), std::vector<std::string>{});
  EXPECT_EQ(ubl.all(sub + "cac:TaxCategory/cbc:ID"), (std::vector<std::string>{"Z", "E", "S"}));
  EXPECT_EQ(ubl.all(sub + "cac:TaxCategory/cbc:Percent"), (std::vector<std::string>{"0", "0", "17.5"}));
  EXPECT_EQ(ubl.all(sub + "cbc:TaxAmount"), (std::vector<std::string>{"0.00", "0.00", "10.50"}));
  // Here the entry is picked by a predicate on its own cbc:ID, the UBL form of the parent step
  // used for CII; the count after it rules out a second reason under Z or S.
  EXPECT_EQ(ubl.one(sub + "cac:TaxCategory[cbc:ID='E']/cbc:TaxExemptionReason"), "Exempt: examination services");
  EXPECT_EQ(ubl.all(sub + "cac:TaxCategory/cbc:TaxExemptionReason").size(), 1u);
}

// These fields are empty in the samples, so this is where their elements and date formats are
// fixed: 20261215 in CII and 2026-12-15 in UBL.
TEST(Writers, WriteTheTaxPointDateReferencesAndNote) {
  document d = joiners_week();  // two breakdown entries; CII holds the date in the first only
  d.references.tax_point_date = "2026-12-15";
  d.references.buyer_reference = "CC-4410";
  d.references.order_reference = "PO 88123";
  d.references.note = "Work at 4 Mill Lane";
  expect_fields(written(syntax::cii, d),
                {
                    {"//rsm:ExchangedDocument/ram:IncludedNote/ram:Content", "Work at 4 Mill Lane"},
                    {(cii_agreement + std::string("ram:BuyerReference")).c_str(), "CC-4410"},
                    {(cii_agreement + std::string("ram:BuyerOrderReferencedDocument/ram:IssuerAssignedID")).c_str(),
                     "PO 88123"},
                    {(cii_settlement + std::string("ram:ApplicableTradeTax[1]/ram:TaxPointDate/"
                                                   "udt:DateString[@format='102']"))
                         .c_str(),
                     "20261215"},
                    {"//ram:TaxPointDate/udt:DateString", "20261215"},
                    {"//ram:DueDateTypeCode", "<none>"},
                });
  // UBL has a single tax point date in the header, so the two tax rates make no difference here,
  // and no cac:InvoicePeriod is written for it.
  expect_fields(written(syntax::ubl, d), {
                                             {"/inv:Invoice/cbc:Note", "Work at 4 Mill Lane"},
                                             {"/inv:Invoice/cbc:TaxPointDate", "2026-12-15"},
                                             {"/inv:Invoice/cbc:BuyerReference", "CC-4410"},
                                             {"/inv:Invoice/cac:OrderReference/cbc:ID", "PO 88123"},
                                             {"//cac:InvoicePeriod", "<none>"},
                                         });
}

// A given town is the town and every line a street line; the postcode is
// its own field.
TEST(Writers, WriteAGivenTownAndPostcode) {
  document d = plain_document();
  // The fields are the lines, the postcode, the country and the town, in that order. Without the
  // last one "Clifton" would be taken as the town; with it, all three lines stay in the street and
  // York does not appear among them.
  d.buyer.address = {{"Hollin House", "4 Mill Lane", "Clifton"}, "YO1 7HH", "GB", "York"};
  parsed cii(written(syntax::cii, d)), ubl(written(syntax::ubl, d));
  std::string b = "//ram:BuyerTradeParty/ram:PostalTradeAddress/";
  EXPECT_EQ(cii.all(b + "*[self::ram:LineOne or self::ram:LineTwo or self::ram:LineThree]"),
            (std::vector<std::string>{"Hollin House", "4 Mill Lane", "Clifton"}));
  EXPECT_EQ(cii.one(b + "ram:CityName"), "York");
  EXPECT_EQ(cii.one(b + "ram:PostcodeCode"), "YO1 7HH");
  std::string u = "//cac:AccountingCustomerParty//cac:PostalAddress/";
  // The third street line is nested one level deeper in UBL, inside cac:AddressLine, so the path
  // is a union that reads cbc:Line itself. Reading the enclosing element would add its indentation
  // to the text.
  EXPECT_EQ(ubl.all(u + "*[self::cbc:StreetName or self::cbc:AdditionalStreetName] | " + u + "cac:AddressLine/cbc:Line"),
            (std::vector<std::string>{"Hollin House", "4 Mill Lane", "Clifton"}));
  EXPECT_EQ(ubl.one(u + "cbc:CityName"), "York");
  EXPECT_EQ(ubl.one(u + "cbc:PostalZone"), "YO1 7HH");
}

// A credit note of the whole plain invoice, byte for byte: type 381, its
// reason as a note, no payment means or due date, the terms, and the
// invoice it credits after the totals (CII) or before the parties (UBL).
TEST(Writers, WriteACreditNoteOfAWholeInvoiceByteForByte) {
  // The credit note takes its lines, parties and amounts from the invoice and gets its own number,
  // date and reason. The amounts stay positive, 100.00 + 20.00 = 120.00; it is the document type
  // that makes them a credit.
  document d = testing::credit_note_of(plain_document(), "16690", "2027-01-05", "Order cancelled");
  // The complete CII text. The delivery group is written although it is empty, and the payment
  // terms keep their description without a due date. The credited invoice's date is in the qdt
  // namespace, unlike the other dates, which use udt.
  const char* const cii =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\" xmlns:ram=\"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100\" xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100\" xmlns:qdt=\"urn:un:unece:uncefact:data:standard:QualifiedDataType:100\">\n"
      "  <rsm:ExchangedDocumentContext>\n"
      "    <ram:GuidelineSpecifiedDocumentContextParameter>\n"
      "      <ram:ID>urn:cen.eu:en16931:2017</ram:ID>\n"
      "    </ram:GuidelineSpecifiedDocumentContextParameter>\n"
      "  </rsm:ExchangedDocumentContext>\n"
      "  <rsm:ExchangedDocument>\n"
      "    <ram:ID>16690</ram:ID>\n"
      "    <ram:TypeCode>381</ram:TypeCode>\n"
      "    <ram:IssueDateTime>\n"
      "      <udt:DateTimeString format=\"102\">20270105</udt:DateTimeString>\n"
      "    </ram:IssueDateTime>\n"
      "    <ram:IncludedNote>\n"
      "      <ram:Content>Order cancelled</ram:Content>\n"
      "    </ram:IncludedNote>\n"
      "  </rsm:ExchangedDocument>\n"
      "  <rsm:SupplyChainTradeTransaction>\n"
      "    <ram:IncludedSupplyChainTradeLineItem>\n"
      "      <ram:AssociatedDocumentLineDocument>\n"
      "        <ram:LineID>1</ram:LineID>\n"
      "      </ram:AssociatedDocumentLineDocument>\n"
      "      <ram:SpecifiedTradeProduct>\n"
      "        <ram:Name>Label design, December</ram:Name>\n"
      "      </ram:SpecifiedTradeProduct>\n"
      "      <ram:SpecifiedLineTradeAgreement>\n"
      "        <ram:NetPriceProductTradePrice>\n"
      "          <ram:ChargeAmount>100.00</ram:ChargeAmount>\n"
      "        </ram:NetPriceProductTradePrice>\n"
      "      </ram:SpecifiedLineTradeAgreement>\n"
      "      <ram:SpecifiedLineTradeDelivery>\n"
      "        <ram:BilledQuantity unitCode=\"C62\">1</ram:BilledQuantity>\n"
      "      </ram:SpecifiedLineTradeDelivery>\n"
      "      <ram:SpecifiedLineTradeSettlement>\n"
      "        <ram:ApplicableTradeTax>\n"
      "          <ram:TypeCode>VAT</ram:TypeCode>\n"
      "          <ram:CategoryCode>S</ram:CategoryCode>\n"
      "          <ram:RateApplicablePercent>20</ram:RateApplicablePercent>\n"
      "        </ram:ApplicableTradeTax>\n"
      "        <ram:SpecifiedTradeSettlementLineMonetarySummation>\n"
      "          <ram:LineTotalAmount>100.00</ram:LineTotalAmount>\n"
      "        </ram:SpecifiedTradeSettlementLineMonetarySummation>\n"
      "      </ram:SpecifiedLineTradeSettlement>\n"
      "    </ram:IncludedSupplyChainTradeLineItem>\n"
      "    <ram:ApplicableHeaderTradeAgreement>\n"
      "      <ram:SellerTradeParty>\n"
      "        <ram:Name>Bramble Design Ltd</ram:Name>\n"
      "        <ram:SpecifiedLegalOrganization>\n"
      "          <ram:ID>01234567</ram:ID>\n"
      "          <ram:TradingBusinessName>Bramble Design</ram:TradingBusinessName>\n"
      "        </ram:SpecifiedLegalOrganization>\n"
      "        <ram:DefinedTradeContact>\n"
      "          <ram:TelephoneUniversalCommunication>\n"
      "            <ram:CompleteNumber>+44 113 496 0000</ram:CompleteNumber>\n"
      "          </ram:TelephoneUniversalCommunication>\n"
      "          <ram:EmailURIUniversalCommunication>\n"
      "            <ram:URIID>accounts@bramble.example</ram:URIID>\n"
      "          </ram:EmailURIUniversalCommunication>\n"
      "        </ram:DefinedTradeContact>\n"
      "        <ram:PostalTradeAddress>\n"
      "          <ram:PostcodeCode>LS1 4AB</ram:PostcodeCode>\n"
      "          <ram:LineOne>12 High Street</ram:LineOne>\n"
      "          <ram:CityName>Leeds</ram:CityName>\n"
      "          <ram:CountryID>GB</ram:CountryID>\n"
      "        </ram:PostalTradeAddress>\n"
      "        <ram:SpecifiedTaxRegistration>\n"
      "          <ram:ID schemeID=\"VA\">GB123456789</ram:ID>\n"
      "        </ram:SpecifiedTaxRegistration>\n"
      "      </ram:SellerTradeParty>\n"
      "      <ram:BuyerTradeParty>\n"
      "        <ram:Name>Hollin Foods plc</ram:Name>\n"
      "        <ram:PostalTradeAddress>\n"
      "          <ram:LineOne>4 Mill Lane</ram:LineOne>\n"
      "          <ram:CityName>York</ram:CityName>\n"
      "          <ram:CountryID>GB</ram:CountryID>\n"
      "        </ram:PostalTradeAddress>\n"
      "      </ram:BuyerTradeParty>\n"
      "    </ram:ApplicableHeaderTradeAgreement>\n"
      "    <ram:ApplicableHeaderTradeDelivery/>\n"
      "    <ram:ApplicableHeaderTradeSettlement>\n"
      "      <ram:InvoiceCurrencyCode>GBP</ram:InvoiceCurrencyCode>\n"
      "      <ram:ApplicableTradeTax>\n"
      "        <ram:CalculatedAmount>20.00</ram:CalculatedAmount>\n"
      "        <ram:TypeCode>VAT</ram:TypeCode>\n"
      "        <ram:BasisAmount>100.00</ram:BasisAmount>\n"
      "        <ram:CategoryCode>S</ram:CategoryCode>\n"
      "        <ram:RateApplicablePercent>20</ram:RateApplicablePercent>\n"
      "      </ram:ApplicableTradeTax>\n"
      "      <ram:SpecifiedTradePaymentTerms>\n"
      "        <ram:Description>Refunded to your account within 14 days</ram:Description>\n"
      "      </ram:SpecifiedTradePaymentTerms>\n"
      "      <ram:SpecifiedTradeSettlementHeaderMonetarySummation>\n"
      "        <ram:LineTotalAmount>100.00</ram:LineTotalAmount>\n"
      "        <ram:TaxBasisTotalAmount>100.00</ram:TaxBasisTotalAmount>\n"
      "        <ram:TaxTotalAmount currencyID=\"GBP\">20.00</ram:TaxTotalAmount>\n"
      "        <ram:GrandTotalAmount>120.00</ram:GrandTotalAmount>\n"
      "        <ram:DuePayableAmount>120.00</ram:DuePayableAmount>\n"
      "      </ram:SpecifiedTradeSettlementHeaderMonetarySummation>\n"
      "      <ram:InvoiceReferencedDocument>\n"
      "        <ram:IssuerAssignedID>16671</ram:IssuerAssignedID>\n"
      "        <ram:FormattedIssueDateTime>\n"
      "          <qdt:DateTimeString format=\"102\">20261218</qdt:DateTimeString>\n"
      "        </ram:FormattedIssueDateTime>\n"
      "      </ram:InvoiceReferencedDocument>\n"
      "    </ram:ApplicableHeaderTradeSettlement>\n"
      "  </rsm:SupplyChainTradeTransaction>\n"
      "</rsm:CrossIndustryInvoice>\n";
  // The complete UBL text. A credit note has its own root element and namespace, and its own names
  // for the type code, the line and the quantity; the parties, tax and totals keep the names they
  // have in an invoice.
  const char* const ubl =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<CreditNote xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\" xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
      "  <cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>\n"
      "  <cbc:ID>16690</cbc:ID>\n"
      "  <cbc:IssueDate>2027-01-05</cbc:IssueDate>\n"
      "  <cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>\n"
      "  <cbc:Note>Order cancelled</cbc:Note>\n"
      "  <cbc:DocumentCurrencyCode>GBP</cbc:DocumentCurrencyCode>\n"
      "  <cac:BillingReference>\n"
      "    <cac:InvoiceDocumentReference>\n"
      "      <cbc:ID>16671</cbc:ID>\n"
      "      <cbc:IssueDate>2026-12-18</cbc:IssueDate>\n"
      "    </cac:InvoiceDocumentReference>\n"
      "  </cac:BillingReference>\n"
      "  <cac:AccountingSupplierParty>\n"
      "    <cac:Party>\n"
      "      <cac:PartyName>\n"
      "        <cbc:Name>Bramble Design</cbc:Name>\n"
      "      </cac:PartyName>\n"
      "      <cac:PostalAddress>\n"
      "        <cbc:StreetName>12 High Street</cbc:StreetName>\n"
      "        <cbc:CityName>Leeds</cbc:CityName>\n"
      "        <cbc:PostalZone>LS1 4AB</cbc:PostalZone>\n"
      "        <cac:Country>\n"
      "          <cbc:IdentificationCode>GB</cbc:IdentificationCode>\n"
      "        </cac:Country>\n"
      "      </cac:PostalAddress>\n"
      "      <cac:PartyTaxScheme>\n"
      "        <cbc:CompanyID>GB123456789</cbc:CompanyID>\n"
      "        <cac:TaxScheme>\n"
      "          <cbc:ID>VAT</cbc:ID>\n"
      "        </cac:TaxScheme>\n"
      "      </cac:PartyTaxScheme>\n"
      "      <cac:PartyLegalEntity>\n"
      "        <cbc:RegistrationName>Bramble Design Ltd</cbc:RegistrationName>\n"
      "        <cbc:CompanyID>01234567</cbc:CompanyID>\n"
      "      </cac:PartyLegalEntity>\n"
      "      <cac:Contact>\n"
      "        <cbc:Telephone>+44 113 496 0000</cbc:Telephone>\n"
      "        <cbc:ElectronicMail>accounts@bramble.example</cbc:ElectronicMail>\n"
      "      </cac:Contact>\n"
      "    </cac:Party>\n"
      "  </cac:AccountingSupplierParty>\n"
      "  <cac:AccountingCustomerParty>\n"
      "    <cac:Party>\n"
      "      <cac:PostalAddress>\n"
      "        <cbc:StreetName>4 Mill Lane</cbc:StreetName>\n"
      "        <cbc:CityName>York</cbc:CityName>\n"
      "        <cac:Country>\n"
      "          <cbc:IdentificationCode>GB</cbc:IdentificationCode>\n"
      "        </cac:Country>\n"
      "      </cac:PostalAddress>\n"
      "      <cac:PartyLegalEntity>\n"
      "        <cbc:RegistrationName>Hollin Foods plc</cbc:RegistrationName>\n"
      "      </cac:PartyLegalEntity>\n"
      "    </cac:Party>\n"
      "  </cac:AccountingCustomerParty>\n"
      "  <cac:PaymentTerms>\n"
      "    <cbc:Note>Refunded to your account within 14 days</cbc:Note>\n"
      "  </cac:PaymentTerms>\n"
      "  <cac:TaxTotal>\n"
      "    <cbc:TaxAmount currencyID=\"GBP\">20.00</cbc:TaxAmount>\n"
      "    <cac:TaxSubtotal>\n"
      "      <cbc:TaxableAmount currencyID=\"GBP\">100.00</cbc:TaxableAmount>\n"
      "      <cbc:TaxAmount currencyID=\"GBP\">20.00</cbc:TaxAmount>\n"
      "      <cac:TaxCategory>\n"
      "        <cbc:ID>S</cbc:ID>\n"
      "        <cbc:Percent>20</cbc:Percent>\n"
      "        <cac:TaxScheme>\n"
      "          <cbc:ID>VAT</cbc:ID>\n"
      "        </cac:TaxScheme>\n"
      "      </cac:TaxCategory>\n"
      "    </cac:TaxSubtotal>\n"
      "  </cac:TaxTotal>\n"
      "  <cac:LegalMonetaryTotal>\n"
      "    <cbc:LineExtensionAmount currencyID=\"GBP\">100.00</cbc:LineExtensionAmount>\n"
      "    <cbc:TaxExclusiveAmount currencyID=\"GBP\">100.00</cbc:TaxExclusiveAmount>\n"
      "    <cbc:TaxInclusiveAmount currencyID=\"GBP\">120.00</cbc:TaxInclusiveAmount>\n"
      "    <cbc:PayableAmount currencyID=\"GBP\">120.00</cbc:PayableAmount>\n"
      "  </cac:LegalMonetaryTotal>\n"
      "  <cac:CreditNoteLine>\n"
      "    <cbc:ID>1</cbc:ID>\n"
      "    <cbc:CreditedQuantity unitCode=\"C62\">1</cbc:CreditedQuantity>\n"
      "    <cbc:LineExtensionAmount currencyID=\"GBP\">100.00</cbc:LineExtensionAmount>\n"
      "    <cac:Item>\n"
      "      <cbc:Name>Label design, December</cbc:Name>\n"
      "      <cac:ClassifiedTaxCategory>\n"
      "        <cbc:ID>S</cbc:ID>\n"
      "        <cbc:Percent>20</cbc:Percent>\n"
      "        <cac:TaxScheme>\n"
      "          <cbc:ID>VAT</cbc:ID>\n"
      "        </cac:TaxScheme>\n"
      "      </cac:ClassifiedTaxCategory>\n"
      "    </cac:Item>\n"
      "    <cac:Price>\n"
      "      <cbc:PriceAmount currencyID=\"GBP\">100.00</cbc:PriceAmount>\n"
      "    </cac:Price>\n"
      "  </cac:CreditNoteLine>\n"
      "</CreditNote>\n";
  // Whole document equality, so any change to order, indentation, namespace declarations or the
  // final line feed fails. After a deliberate change to the output both literals have to be
  // brought into line by hand.
  EXPECT_EQ(written(syntax::cii, d), cii);
  EXPECT_EQ(written(syntax::ubl, d), ubl);
}

// The two syntaxes differ here: UBL can repeat its billing reference, while CII holds a single
// one, so to_cii() has to fail instead of silently naming only the first invoice.
TEST(Writers, NameEveryCreditedInvoiceInUblAndRefuseASecondInCii) {
  document d = testing::credit_note_of_two_invoices();
  parsed ubl(written(syntax::ubl, d));
  std::string reference = "/cn:CreditNote/cac:BillingReference/cac:InvoiceDocumentReference/";
  // IDs and dates are read as two lists in the same order, so 16671 goes with 2026-12-18 and 16675
  // with 2026-12-20.
  EXPECT_EQ(ubl.all(reference + "cbc:ID"), (std::vector<std::string>{"16671", "16675"}));
  EXPECT_EQ(ubl.all(reference + "cbc:IssueDate"), (std::vector<std::string>{"2026-12-18", "2026-12-20"}));
  // Called directly because an error is expected. The message says how many invoices were named,
  // which tells the user why the same document works as UBL.
  EXPECT_EQ(to_cii(d).error(), "preceding invoices: CII names one, and this credit note names 2");
  // With the second invoice removed the same document is accepted, which shows that the number of
  // references was the only thing CII objected to.
  d.preceding_invoices.pop_back();
  EXPECT_EQ(parsed(written(syntax::cii, d)).one("//ram:InvoiceReferencedDocument/ram:IssuerAssignedID"), "16671");
}

// The reason comes first of the notes; UBL's CreditNote holds the tax
// point date before its type code, and neither syntax writes a due date or
// the seller's account.
TEST(Writers, WriteACreditNotesReasonReferencesAndTaxPointDate) {
  // Built from the five line sample with both a reason and a separate note, so that the order of
  // the two can be seen and the larger totals are covered as well.
  document d = testing::credit_note_of(joiners_week(), "16695", "2027-01-05", "Kitchen job cancelled");
  d.references.tax_point_date = "2026-12-15";
  d.references.buyer_reference = "CC-4410";
  d.references.order_reference = "PO 88123";
  d.references.note = "Work at 4 Mill Lane";
  parsed cii(written(syntax::cii, d)), ubl(written(syntax::ubl, d));
  // The same expected list serves both syntaxes; comparing vectors fixes the order as well as the
  // number of notes.
  const std::vector<std::string> notes = {"Kitchen job cancelled", "Work at 4 Mill Lane"};
  EXPECT_EQ(cii.all("//rsm:ExchangedDocument/ram:IncludedNote/ram:Content"), notes);
  EXPECT_EQ(ubl.all("/cn:CreditNote/cbc:Note"), notes);
  EXPECT_EQ(cii.one("//ram:TaxPointDate/udt:DateString"), "20261215");
  EXPECT_EQ(cii.one(cii_agreement + std::string("ram:BuyerReference")), "CC-4410");
  EXPECT_EQ(cii.one("//ram:DueDateDateTime"), "<none>");
  EXPECT_EQ(cii.one("//ram:SpecifiedTradeSettlementPaymentMeans"), "<none>");
  EXPECT_EQ(cii.one("//ram:PaymentReference"), "<none>");
  EXPECT_EQ(cii.all("//ram:IncludedSupplyChainTradeLineItem").size(), 5u);
  EXPECT_EQ(ubl.one("/cn:CreditNote/cbc:IssueDate/following-sibling::*[1][self::cbc:TaxPointDate]"), "2026-12-15");
  EXPECT_EQ(ubl.one("/cn:CreditNote/cbc:BuyerReference"), "CC-4410");
  EXPECT_EQ(ubl.one("/cn:CreditNote/cac:OrderReference/cbc:ID"), "PO 88123");
  // The union covers both names under which UBL can give a due date, so writing it under the other
  // one would not slip through.
  EXPECT_EQ(ubl.one("//cbc:DueDate | //cbc:PaymentDueDate"), "<none>");
  EXPECT_EQ(ubl.one("//cac:PaymentMeans"), "<none>");
  // The quantities are those of the invoice lines, without a minus sign, under the credit note's
  // own element name. The next check makes sure that no element with the invoice's names is left.
  EXPECT_EQ(ubl.all("/cn:CreditNote/cac:CreditNoteLine/cbc:CreditedQuantity"),
            (std::vector<std::string>{"3", "14", "1", "1", "1"}));
  EXPECT_EQ(ubl.one("//cac:InvoiceLine | //cbc:InvoicedQuantity"), "<none>");
  EXPECT_EQ(ubl.one("/cn:CreditNote/cac:LegalMonetaryTotal/cbc:PayableAmount"), "1160.56");
}

// Covers the two texts that only a credit note has, the reason and the number of the credited
// invoice, which the field table for invoices above cannot reach.
TEST(Writers, CarryACreditNotesHostileTextsByteForByte) {
  const std::string values[] = {hostile_text("a", 12), hostile_text("b", 200), "]]> --> <!-- &amp; \"'\t\r\n end"};
  for (const auto& value : values) {
    document d = testing::credit_note_of(plain_document(), "16690", "2027-01-05", value);
    // The suffix makes the number differ from the reason, so a writer that mixed up the two fields
    // would fail instead of passing with equal texts.
    d.preceding_invoices[0].number = value + " no.";
    parsed cii(written(syntax::cii, d)), ubl(written(syntax::ubl, d));
    EXPECT_EQ(cii.one("//rsm:ExchangedDocument/ram:IncludedNote/ram:Content"), value);
    EXPECT_EQ(cii.one("//ram:InvoiceReferencedDocument/ram:IssuerAssignedID"), value + " no.");
    EXPECT_EQ(ubl.one("/cn:CreditNote/cbc:Note"), value);
    EXPECT_EQ(ubl.one("//cac:InvoiceDocumentReference/cbc:ID"), value + " no.");
  }
}

// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // A fragment that is not found is reported with its text, and the input is returned unchanged.
  // Without the check, replace() would throw std::out_of_range for npos, and without the report a
  // comparison could pass or fail for a reason that is hard to see.
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The Peppol form is the plain one with Peppol's identifiers, and the
// electronic addresses go in both, first in their party.
TEST(UblWriter, WritesThePeppolFormWithItsIdentifiersAndTheAddresses) {
  // Adds what a Peppol document needs to the plain sample: an electronic address for each party
  // and a buyer reference, which the plain sample does not have.
  document d = testing::peppol_of(plain_document());
  std::string plain = written(syntax::ubl, d);
  result<std::string> peppol = to_ubl(d, ubl_flavour::peppol);
  // An assertion, not an expectation: the lines below take the value, which is there only if the
  // writer succeeded.
  ASSERT_EQ(peppol.error(), "");
  // The expected text is made from the plain output by exchanging one line for two. Equality then
  // proves that the customization and profile identifiers are the only differences between the two
  // flavours for this invoice.
  EXPECT_EQ(peppol.value(),
            replaced(plain, "  <cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>\n",
                     "  <cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:"
                     "billing:3.0</cbc:CustomizationID>\n"
                     "  <cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>\n"));
  // The position tests matter because the order is prescribed: the profile identifier must
  // directly follow the customization one, and *[1] accepts the electronic address only as the
  // first child of its party. Its scheme is checked in the same path.
  expect_fields(peppol.value(),
                {
                    {"/inv:Invoice/cbc:CustomizationID/following-sibling::*[1][self::cbc:ProfileID]",
                     "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0"},
                    {"//cac:AccountingSupplierParty/cac:Party/*[1][self::cbc:EndpointID][@schemeID='9932']",
                     "GB123456789"},
                    {"//cac:AccountingCustomerParty/cac:Party/*[1][self::cbc:EndpointID][@schemeID='0088']",
                     "5060012349998"},
                    {"/inv:Invoice/cbc:BuyerReference", "CC-4410"},
                });
  // Without addresses the plain form is what it always was.
  document bare = d;
  // Clears both addresses in one statement; the copy keeps the buyer reference, so the addresses
  // are the only thing that differs from `d`.
  bare.seller.endpoint = bare.buyer.endpoint = {};
  std::string plain_bare = written(syntax::ubl, bare);
  // Removing the two address lines from the earlier text must give exactly the new one, which
  // shows that the addresses leave no trace elsewhere. replaced() also fails if either line was
  // not there to begin with.
  EXPECT_EQ(plain_bare, replaced(replaced(plain, "      <cbc:EndpointID schemeID=\"9932\">GB123456789</cbc:EndpointID>\n", ""),
                                 "      <cbc:EndpointID schemeID=\"0088\">5060012349998</cbc:EndpointID>\n", ""));
  // The same document that the plain flavour has just accepted is refused by the Peppol flavour,
  // because that one has its own check. Both addresses are missing, and the seller's is the one
  // reported.
  EXPECT_EQ(to_ubl(bare, ubl_flavour::peppol).error(),
            "seller electronic address: a Peppol document needs one, and there is none");
}

// In CII the electronic address comes directly after the postal address, whereas UBL puts it first
// in the party. The following-sibling step with [1] checks that nothing stands in between.
TEST(CiiWriter, WritesTheElectronicAddressesAfterThePostalOnes) {
  parsed cii(written(syntax::cii, testing::peppol_of(plain_document())));
  std::string a = cii_agreement;
  EXPECT_EQ(cii.one(a + "ram:SellerTradeParty/ram:PostalTradeAddress/following-sibling::*[1]"
                        "[self::ram:URIUniversalCommunication]/ram:URIID[@schemeID='9932']"),
            "GB123456789");
  EXPECT_EQ(cii.one(a + "ram:BuyerTradeParty/ram:PostalTradeAddress/following-sibling::*[1]"
                        "[self::ram:URIUniversalCommunication]/ram:URIID[@schemeID='0088']"),
            "5060012349998");
  // The plain sample has no electronic addresses, so the element must be absent for both parties;
  // the path searches the whole document.
  EXPECT_EQ(parsed(written(syntax::cii, plain_document())).one("//ram:URIUniversalCommunication"), "<none>");
}

// Peppol allows one note: a credit note's reason and note are one, the
// reason first; the plain form keeps two, and one alone stays as it is.
TEST(UblWriter, JoinsACreditNotesReasonAndNoteInThePeppolForm) {
  // Five joinery lines credited and given Peppol addresses; with the note set below, the document
  // has both texts that have to share one element.
  document d = testing::peppol_of(testing::credit_note_of(joiners_week(), "16695", "2027-01-05", "Kitchen job cancelled"));
  d.references.note = "Work at 4 Mill Lane";
  result<std::string> peppol = to_ubl(d, ubl_flavour::peppol);
  ASSERT_EQ(peppol.error(), "");
  // all() is used so that a second cbc:Note would make the list longer and fail. The line feed
  // between the two texts has to come through the parser unchanged.
  EXPECT_EQ(parsed(peppol.value()).all("/cn:CreditNote/cbc:Note"),
            std::vector<std::string>{"Kitchen job cancelled\nWork at 4 Mill Lane"});
  EXPECT_EQ(parsed(written(syntax::ubl, d)).all("/cn:CreditNote/cbc:Note"),
            (std::vector<std::string>{"Kitchen job cancelled", "Work at 4 Mill Lane"}));
  // With no note the reason must stand alone, without a trailing line feed from the join.
  d.references.note.clear();
  EXPECT_EQ(parsed(to_ubl(d, ubl_flavour::peppol).value()).all("/cn:CreditNote/cbc:Note"),
            std::vector<std::string>{"Kitchen job cancelled"});
  // An invoice has no reason, so its note must pass through the Peppol flavour as it is, with no
  // leading line feed.
  document invoice = testing::peppol_of(plain_document());
  invoice.references.note = "Week 50";
  EXPECT_EQ(parsed(to_ubl(invoice, ubl_flavour::peppol).value()).all("/inv:Invoice/cbc:Note"),
            std::vector<std::string>{"Week 50"});
}

}  // namespace
}  // namespace qalo::invoice_tool::einvoice
