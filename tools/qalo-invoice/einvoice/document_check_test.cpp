#include "einvoice/document_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "einvoice/sample_documents.h"

namespace qalo::invoice_tool::einvoice {
namespace {

using testing::plain_document;

TEST(DocumentCheck, AcceptsThePlainDocumentAndItsVariants) {
  EXPECT_EQ(check_document(plain_document()), "");
  for (const auto& [name, doc] : testing::validation_table()) EXPECT_EQ(check_document(doc), "") << name;
}

TEST(DocumentCheck, NamesTheFirstFieldThatCannotBeWritten) {
  const struct {
    const char* what;
    std::function<void(document&)> change;
    const char* reason;
  } cases[] = {
      {"no number", [](document& d) { d.number.clear(); }, "invoice number: is empty"},
      {"bad issue date", [](document& d) { d.issue_date = "2026-02-30"; },
       "issue date \"2026-02-30\" is not a calendar date YYYY-MM-DD"},
      {"due before issue", [](document& d) { d.due_date = "2026-12-17"; },
       "due date 2026-12-17 is before the issue date 2026-12-18"},
      {"currency", [](document& d) { d.currency = "EUR"; }, "currency: \"EUR\" is not GBP"},
      {"no legal name", [](document& d) { d.seller.legal_name.clear(); }, "seller legal name: is empty"},
      {"control character", [](document& d) { d.seller.trading_name = "Bramble\x01"; },
       "seller trading name: is not UTF-8 text without control characters"},
      {"NUL byte", [](document& d) { d.item_name = std::string("a\0b", 3); },
       "item name: is not UTF-8 text without control characters"},
      {"Latin-1 byte", [](document& d) { d.buyer.name = "Z\xfcrich"; },
       "buyer name: is not UTF-8 text without control characters"},
      {"overlong UTF-8", [](document& d) { d.buyer.name = "\xc0\xbc"; },
       "buyer name: is not UTF-8 text without control characters"},
      {"UTF-8 surrogate", [](document& d) { d.buyer.name = "\xed\xa0\x80"; },
       "buyer name: is not UTF-8 text without control characters"},
      {"cut UTF-8", [](document& d) { d.payment.terms = "30 days \xc3"; },
       "payment terms: is not UTF-8 text without control characters"},
      {"U+FFFE", [](document& d) { d.seller.email = "\xef\xbf\xbe"; },
       "seller email: is not UTF-8 text without control characters"},
      {"no seller lines", [](document& d) { d.seller.address.lines.clear(); }, "seller address: has 0 lines, not 1 to 4"},
      {"five seller lines", [](document& d) { d.seller.address.lines.assign(5, "x"); },
       "seller address: has 5 lines, not 1 to 4"},
      {"four buyer lines", [](document& d) { d.buyer.address.lines.assign(4, "x"); },
       "buyer address: has 4 lines, not 1 to 3"},
      {"empty address line", [](document& d) { d.buyer.address.lines = {"4 Mill Lane", ""}; },
       "buyer address line 2: is empty"},
      {"lower-case country", [](document& d) { d.seller.address.country_code = "gb"; },
       "seller country code: \"gb\" is not two capital letters"},
      {"no buyer country", [](document& d) { d.buyer.address.country_code.clear(); },
       "buyer country code: \"\" is not two capital letters"},
      {"no VAT number", [](document& d) { d.seller.vat_number.clear(); }, "seller VAT number: is empty"},
      {"no item", [](document& d) { d.item_name.clear(); }, "item name: is empty"},
      {"comma rate", [](document& d) { d.vat_rate = "17,5"; }, "VAT rate: \"17,5\" is not a decimal above zero"},
      {"zero rate", [](document& d) { d.vat_rate = "0.0"; }, "VAT rate: \"0.0\" is not a decimal above zero"},
      {"negative net", [](document& d) { d.net_pence = -1; }, "net amount: is negative"},
      {"negative VAT", [](document& d) { d.vat_pence = -1; }, "VAT amount: is negative"},
      {"wrong total", [](document& d) { d.total_pence += 1; }, "total: is not the net amount plus the VAT amount"},
      {"overflowing total",
       [](document& d) {
         d.net_pence = std::numeric_limits<std::int64_t>::max();
         d.vat_pence = 1;
         d.total_pence = std::numeric_limits<std::int64_t>::min();
       },
       "total: is not the net amount plus the VAT amount"},
      {"short sort code",
       [](document& d) {
         d.payment.iban.clear();
         d.payment.sort_code = "60-16-13";
         d.payment.account_number = "31926819";
       },
       "sort code: \"60-16-13\" is not six digits"},
      {"short account number",
       [](document& d) {
         d.payment.iban.clear();
         d.payment.sort_code = "601613";
         d.payment.account_number = "3192681";
       },
       "account number: \"3192681\" is not eight digits"},
  };
  for (const auto& c : cases) {
    document d = plain_document();
    c.change(d);
    EXPECT_EQ(check_document(d), c.reason) << c.what;
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::einvoice
