/*
 * Tests the document checks mostly by table: a valid sample document is copied, one thing in it is
 * broken, and the whole reason text is compared. Accepted documents are those for which the check
 * returns an empty string. Because the first fault wins, a case must leave everything checked
 * earlier valid, and both the wording and the order of the checks are fixed by these expectations.
 * The last tests cover the sums from which a breakdown and totals are built, including amounts too
 * large to add.
 */
#include "einvoice/document_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "einvoice/document_sums.h"
#include "einvoice/sample_documents.h"
#include "qalo-invoice/base/address_schemes.h"

namespace qalo::invoice_tool::einvoice {
namespace {

using testing::joiners_week;
using testing::line_of;
using testing::plain_document;
using testing::with_lines;

// One broken document: `what` labels a failure, `change` edits a valid copy in place, and `reason`
// is the complete text expected, not a part of it.
struct refusal {
  const char* what;
  std::function<void(document&)> change;
  const char* reason;
};

void expect_refusals(const document& base, const std::vector<refusal>& cases,
                     std::string (*check)(const document&) = check_document) {
  for (const auto& c : cases) {
    // Every case starts from a fresh copy, so edits do not add up and the cases can be reordered
    // freely.
    document d = base;
    c.change(d);
    // A mismatch does not stop the loop, so one run shows all the cases that differ, each with its
    // label.
    EXPECT_EQ(check(d), c.reason) << c.what;
  }
}

TEST(DocumentCheck, AcceptsThePlainDocumentAndItsVariants) {
  EXPECT_EQ(check_document(plain_document()), "");
  // These documents come from shared tables; the name is printed because the loop alone would not
  // tell which one was refused.
  for (const auto& [name, doc] : testing::validation_table()) EXPECT_EQ(check_document(doc), "") << name;
}

TEST(DocumentCheck, AcceptsCreditNotes) {
  for (const auto& [name, doc] : testing::credit_note_table()) EXPECT_EQ(check_document(doc), "") << name;
  // With two preceding invoices the loop over them goes past its first pass, and the duplicate
  // test compares a real pair that must not match.
  EXPECT_EQ(check_document(testing::credit_note_of_two_invoices()), "");
}

// A credit note names what it credits and why, and its payment is the
// seller's; an invoice names neither.
TEST(DocumentCheck, HoldsACreditNoteToItsOwnFields) {
  // The note's date, 2027-01-05, matters to the cases: a preceding invoice dated one day later
  // must be refused, and one dated the same day accepted.
  document note = testing::credit_note_of(plain_document(), "16690", "2027-01-05", "Order cancelled");
  // The duplicate case repeats the number 16671 with a valid date, since the number alone decides.
  // The second invoice's bad date shows that the loop goes on after a good first entry. An IBAN, a
  // sort code and a means code all give the same message because the account fields are judged
  // together. The last case shows that a credit note's totals are held to its lines as an
  // invoice's are.
  expect_refusals(note, {
      {"no number", [](document& d) { d.number.clear(); }, "credit note number: is empty"},
      {"bad issue date", [](document& d) { d.issue_date = "2027-02-30"; },
       "issue date \"2027-02-30\" is not a calendar date YYYY-MM-DD"},
      {"a due date", [](document& d) { d.due_date = "2027-01-19"; },
       "due date: is given for a credit note, which has none"},
      {"no invoice", [](document& d) { d.preceding_invoices.clear(); },
       "preceding invoices: a credit note names at least one, and there are none"},
      {"no invoice number", [](document& d) { d.preceding_invoices[0].number.clear(); },
       "preceding invoice 1 number: is empty"},
      {"invoice number with a control character", [](document& d) { d.preceding_invoices[0].number = "16\x02"; },
       "preceding invoice 1 number: is not UTF-8 text without control characters"},
      {"bad invoice date", [](document& d) { d.preceding_invoices[0].issue_date = "2026-13-01"; },
       "preceding invoice 1 issue date \"2026-13-01\" is not a calendar date YYYY-MM-DD"},
      {"invoice after the credit note", [](document& d) { d.preceding_invoices[0].issue_date = "2027-01-06"; },
       "preceding invoice 1 issue date: 2027-01-06 is after the credit note's issue date 2027-01-05"},
      {"invoice named twice", [](document& d) { d.preceding_invoices.push_back({"16671", "2026-12-20"}); },
       "preceding invoice 2 number: \"16671\" is named twice"},
      {"second invoice's bad date", [](document& d) { d.preceding_invoices.push_back({"16675", "20261220"}); },
       "preceding invoice 2 issue date \"20261220\" is not a calendar date YYYY-MM-DD"},
      {"no reason", [](document& d) { d.credit_reason.clear(); }, "credit reason: is empty"},
      {"reason not UTF-8", [](document& d) { d.credit_reason = "caf\xe9"; },
       "credit reason: is not UTF-8 text without control characters"},
      {"an IBAN", [](document& d) { d.payment.iban = "GB29NWBK60161331926819"; },
       "payment account: is given for a credit note, which the seller pays back"},
      {"a sort code", [](document& d) { d.payment.sort_code = "601613"; },
       "payment account: is given for a credit note, which the seller pays back"},
      {"a means code", [](document& d) { d.payment.means_code = "30"; },
       "payment account: is given for a credit note, which the seller pays back"},
      {"a payment reference", [](document& d) { d.payment_reference = "16690"; },
       "payment reference: is given for a credit note, which has none"},
      {"no terms", [](document& d) { d.payment.terms.clear(); }, "payment terms: is empty"},
      {"figures still held to the lines", [](document& d) { d.totals.due_pence = 0; },
       "amount due: 0.00 is not the total with VAT"},
  });
  // Credited on the day it was issued.
  note.preceding_invoices[0].issue_date = note.issue_date;
  // Pins the boundary of the date comparison: equal dates pass, while the day after was refused in
  // the table above.
  EXPECT_EQ(check_document(note), "");

  // The number and date given here are well formed, so it is the document's kind alone that makes
  // them refused.
  expect_refusals(plain_document(), {
      {"an invoice naming an invoice", [](document& d) { d.preceding_invoices = {{"16600", "2026-11-01"}}; },
       "preceding invoices: are given for an invoice, which names none"},
      {"an invoice giving a reason", [](document& d) { d.credit_reason = "Order cancelled"; },
       "credit reason: is given for an invoice, which has none"},
  });
}

// The last credit note of an invoice at a rate takes what is left of its
// VAT there: a given VAT, held only to the standard's tolerance of less than
// 1.00 from the rate of its taxable amount (100.00 at 20% here), and only on
// a credit note's S entry.
TEST(DocumentCheck, HoldsAGivenVatToTheStandardsTolerance) {
  // Carries the changed VAT through to the VAT total, the total with VAT and the amount due.
  // Without that, a VAT within the tolerance would still be refused by the totals check, and the
  // accepted cases could not pass.
  auto given = [](document& d, std::int64_t vat) {
    d.vat_breakdown[0].vat_given = true;
    d.vat_breakdown[0].vat_pence = vat;
    d.totals.vat_pence = vat;
    d.totals.tax_inclusive_pence = d.totals.due_pence = d.totals.tax_exclusive_pence + vat;
  };
  const document note = testing::credit_note_of(plain_document(), "16690", "2027-01-05", "Order cancelled");
  // 2000 pence is the exact VAT; 1901 and 2099 are the furthest values still less than 1.00 away
  // from it.
  for (std::int64_t vat : {2000, 1999, 1901, 2099}) {
    document d = note;
    given(d, vat);
    EXPECT_EQ(check_document(d), "") << vat;
  }
  // 1900 and 2100 are the first values outside on either side: exactly 1.00 away is already too
  // far. The lambdas capture `given` by reference, which is fine because they are called before
  // this statement ends.
  expect_refusals(note, {
      {"1.00 under", [&](document& d) { given(d, 1900); },
       "VAT breakdown S at 20 VAT amount: 19.00 is not within 1.00 of 20% of 100.00"},
      {"1.00 over", [&](document& d) { given(d, 2100); },
       "VAT breakdown S at 20 VAT amount: 21.00 is not within 1.00 of 20% of 100.00"},
  });
  // 1999 passed on the credit note above, so the tolerance is not what refuses it here. The test
  // on the kind of document runs before the one on the amount and names the reason.
  expect_refusals(plain_document(), {
      {"an invoice's", [&](document& d) { given(d, 1999); },
       "VAT breakdown S at 20: has its VAT given, which only a credit note's S entry may"},
  });
}

TEST(DocumentCheck, AcceptsPeppolDocuments) {
  // Uses the Peppol check, which includes the general one, so these documents are shown to pass
  // both.
  for (const auto& [name, doc] : testing::peppol_table()) EXPECT_EQ(check_peppol_document(doc), "") << name;
  for (const auto& [name, doc] : testing::peppol_credit_note_table())
    EXPECT_EQ(check_peppol_document(doc), "") << name;
  // Either reference alone will do.
  document d = testing::peppol_of(plain_document());
  // Clears the buyer reference with the rest, leaving the order reference set next as the only
  // one. The opposite case is the sample itself, which holds a buyer reference and no order
  // reference: the next test clears the former and gets "neither".
  d.references = {};
  d.references.order_reference = "PO 88123";
  EXPECT_EQ(check_peppol_document(d), "");
}

// What Peppol needs beyond the standard, each named; the standard's own
// check comes first. Any document's electronic addresses, when given, are
// whole, of a listed scheme, and a GLN for 0088.
TEST(DocumentCheck, RefusesAPeppolDocumentWithoutWhatPeppolNeeds) {
  // The sample already passes the Peppol check, so each case below has to take away or spoil just
  // what it names.
  document base = testing::peppol_of(plain_document());
  // With both addresses missing the seller's is named, because it is tested first. The unlisted
  // scheme is refused by the general check, which shows that its reasons come through
  // check_peppol_document() unchanged.
  expect_refusals(base, {
      {"no seller address", [](document& d) { d.seller.endpoint = {}; },
       "seller electronic address: a Peppol document needs one, and there is none"},
      {"no buyer address", [](document& d) { d.buyer.endpoint = {}; },
       "buyer electronic address: a Peppol document needs one, and there is none"},
      {"no address at all", [](document& d) { d.seller.endpoint = d.buyer.endpoint = {}; },
       "seller electronic address: a Peppol document needs one, and there is none"},
      {"no reference", [](document& d) { d.references.buyer_reference.clear(); },
       "buyer reference: a Peppol document needs it or an order reference, and there is neither"},
      {"the standard's check first", [](document& d) {
         // Two faults at once: the legal name is required of any document, so it must be reported
         // and the missing Peppol address not reached.
         d.seller.legal_name.clear();
         d.buyer.endpoint = {};
       },
       "seller legal name: is empty"},
      {"scheme not listed", [](document& d) { d.buyer.endpoint.scheme = "0219"; },
       "buyer electronic address scheme: \"0219\" is not on the Electronic Address Scheme list"},
  }, check_peppol_document);

  document plain = plain_document();
  // No check is passed, so these run the general one: an address that is given must be whole even
  // outside Peppol. For the GLN, weights of 1 and 3 taken in turn over 506001234999 sum to 92, so
  // the check digit is 8; the case ending in 7 must fail. The case with an id but no scheme shows
  // that half an address is not treated as none.
  expect_refusals(plain, {
      {"scheme not listed", [](document& d) { d.seller.endpoint = {"9999", "GB123456789"}; },
       "seller electronic address scheme: \"9999\" is not on the Electronic Address Scheme list"},
      {"scheme as a name", [](document& d) { d.seller.endpoint = {"GB:VAT", "GB123456789"}; },
       "seller electronic address scheme: \"GB:VAT\" is not on the Electronic Address Scheme list"},
      {"no scheme", [](document& d) { d.buyer.endpoint = {"", "5060012349998"}; },
       "buyer electronic address scheme: is empty"},
      {"no id", [](document& d) { d.buyer.endpoint = {"0088", ""}; }, "buyer electronic address: is empty"},
      {"id with a control character", [](document& d) { d.buyer.endpoint = {"9932", "GB1\x02"}; },
       "buyer electronic address: is not UTF-8 text without control characters"},
      {"GLN check digit", [](document& d) { d.buyer.endpoint = {"0088", "5060012349997"}; },
       "buyer electronic address: \"5060012349997\" is not a GLN (13 digits, the last their check digit)"},
  });
  // An invoice that is not for Peppol needs neither address nor reference.
  EXPECT_EQ(check_document(plain), "");
  // Ties the helper that builds an address from a VAT number to the check: the scheme it picks
  // must be on the list, or this would be refused.
  plain.seller.endpoint = uk_vat_address(plain.seller.vat_number);
  EXPECT_EQ(check_document(plain), "");
}

// Goes through the fields from the number to the bank details, with one edit in most cases. Where
// an edit also upsets a later figure, such as a negative net that no longer fits the totals, the
// expected text shows which check must speak first.
TEST(DocumentCheck, NamesTheFirstFieldThatCannotBeWritten) {
  // The byte strings each meet a different rule of the decoder: C0 BC would be an overlong "<", ED
  // A0 80 is the surrogate U+D800, EF BF BE is U+FFFE, FC cannot start a character, and a lone C3
  // lacks its second byte. The NUL case gives the length 3 because a plain literal would end at
  // the NUL. In the order reference the 0x7F is allowed and the 0x01 after it causes the refusal.
  expect_refusals(plain_document(), {
      {"no number", [](document& d) { d.number.clear(); }, "invoice number: is empty"},
      {"bad issue date", [](document& d) { d.issue_date = "2026-02-30"; },
       "issue date \"2026-02-30\" is not a calendar date YYYY-MM-DD"},
      {"due before issue", [](document& d) { d.due_date = "2026-12-17"; },
       "due date 2026-12-17 is before the issue date 2026-12-18"},
      {"currency", [](document& d) { d.currency = "EUR"; }, "currency: \"EUR\" is not GBP"},
      {"no legal name", [](document& d) { d.seller.legal_name.clear(); }, "seller legal name: is empty"},
      {"control character", [](document& d) { d.seller.trading_name = "Bramble\x01"; },
       "seller trading name: is not UTF-8 text without control characters"},
      {"NUL byte", [](document& d) { d.lines[0].item_name = std::string("a\0b", 3); },
       "line 1 item name: is not UTF-8 text without control characters"},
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
      {"no item", [](document& d) { d.lines[0].item_name.clear(); }, "line 1 item name: is empty"},
      {"comma rate", [](document& d) { d.lines[0].vat_rate = "17,5"; },
       "line 1 VAT rate: \"17,5\" is not a decimal above zero with at most 4 decimals"},
      {"zero rate", [](document& d) { d.lines[0].vat_rate = "0.0"; },
       "line 1 VAT rate: \"0.0\" is not a decimal above zero with at most 4 decimals"},
      {"negative net", [](document& d) { d.lines[0].net_pence = -1; }, "line 1 net amount: is negative"},
      {"negative VAT", [](document& d) { d.vat_breakdown[0].vat_pence = -1; },
       "VAT breakdown S at 20 VAT amount: is negative"},
      {"wrong total", [](document& d) { d.totals.tax_inclusive_pence += 1; },
       "total with VAT: 120.01 is not the total without VAT plus the VAT total"},
      {"overflowing gross",
       [](document& d) { d.lines[0].discount_pence = std::numeric_limits<std::int64_t>::max(); },
       "line 1 discount amount: is given without a discount percentage"},
      {"overflowing discounted gross",
       [](document& d) {
         // A percentage is needed to reach the branch that adds net and discount; in the case
         // before this one its absence ends the check earlier.
         d.lines[0].discount_percent = "5";
         // The net of 10000 pence plus this maximum does not fit in 64 bits, so the line must be
         // refused without the sum being formed. The message prints the two amounts separately for
         // the same reason.
         d.lines[0].discount_pence = std::numeric_limits<std::int64_t>::max();
       },
       "line 1 net amount: 100.00 plus the discount 92233720368547758.07 is not 1 x 100.00 rounded to the penny"},
      {"bad tax point date", [](document& d) { d.references.tax_point_date = "2026-13-01"; },
       "tax point date \"2026-13-01\" is not a calendar date YYYY-MM-DD"},
      {"control character in note", [](document& d) { d.references.note = "see\x1b"; },
       "invoice note: is not UTF-8 text without control characters"},
      {"control character in order", [](document& d) { d.references.order_reference = "PO\x7f\x01"; },
       "order reference: is not UTF-8 text without control characters"},
      {"four seller lines beside a town",
       [](document& d) {
         d.seller.address.lines.assign(4, "x");
         // Four seller lines pass by themselves; it is the town that lowers the limit to three.
         d.seller.address.town = "Leeds";
       },
       "seller address: has 4 lines, not 1 to 3"},
      {"short sort code",
       [](document& d) {
         // The sort code and account number are examined only when there is no IBAN, so it has to
         // go first.
         d.payment.iban.clear();
         // Hyphens are not stripped: six digits written with separators make eight characters and
         // are refused.
         d.payment.sort_code = "60-16-13";
         d.payment.account_number = "31926819";
       },
       "sort code: \"60-16-13\" is not six digits"},
      {"short account number",
       [](document& d) {
         d.payment.iban.clear();
         // A valid sort code lets the check get as far as the account number, which is one digit
         // short.
         d.payment.sort_code = "601613";
         d.payment.account_number = "3192681";
       },
       "account number: \"3192681\" is not eight digits"},
  });
}

TEST(DocumentCheck, RefusesLinesWhoseFiguresDisagree) {
  // Line 2: 14 MTR at 12.40 = 173.60; line 3: 1 at 8.99 less 5 % (0.45) = 8.54.
  expect_refusals(joiners_week(), {
      {"no lines", [](document& d) { d.lines.clear(); }, "lines: there are none"},
      {"zero quantity", [](document& d) { d.lines[1].quantity = "0"; },
       "line 2 quantity: \"0\" is not a decimal above zero with at most 4 decimals"},
      {"five decimals", [](document& d) { d.lines[1].quantity = "14.00001"; },
       "line 2 quantity: \"14.00001\" is not a decimal above zero with at most 4 decimals"},
      {"lower-case unit", [](document& d) { d.lines[1].unit_code = "mtr"; },
       "line 2 unit code: \"mtr\" is not 1 to 3 capital letters or digits"},
      {"no unit", [](document& d) { d.lines[1].unit_code.clear(); },
       "line 2 unit code: \"\" is not 1 to 3 capital letters or digits"},
      {"price with a sign", [](document& d) { d.lines[1].unit_price = "-12.40"; },
       "line 2 unit price: \"-12.40\" is not a decimal with at most 4 decimals"},
      {"zero discount", [](document& d) { d.lines[2].discount_percent = "0"; },
       "line 3 discount: \"0\" is not a percentage above 0 and at most 100 with at most 4 decimals"},
      {"discount above 100", [](document& d) { d.lines[2].discount_percent = "100.5"; },
       "line 3 discount: \"100.5\" is not a percentage above 0 and at most 100 with at most 4 decimals"},
      {"net a penny short", [](document& d) { d.lines[1].net_pence -= 1; },
       "line 2 net amount: 173.59 is not 14 x 12.40 rounded to the penny"},
      {"discount a penny short",
       [](document& d) {
         // Moves one penny from the discount to the net. The gross stays at 899, so the net check
         // passes and the discount check has to find the fault: 44.95 rounds to 45, not 44.
         d.lines[2].discount_pence -= 1;
         d.lines[2].net_pence += 1;
       },
       "line 3 discount amount: 0.44 is not 5% of 8.99 rounded to the penny"},
      {"discounted net a penny over", [](document& d) { d.lines[2].net_pence += 1; },
       "line 3 net amount: 8.55 plus the discount 0.45 is not 1 x 8.99 rounded to the penny"},
      {"discount amount without a percentage", [](document& d) { d.lines[2].discount_percent.clear(); },
       "line 3 discount amount: is given without a discount percentage"},
      {"rate for Z", [](document& d) { d.lines[4].category = vat_category::zero_rated; },
       "line 5 VAT rate: \"5\" is given for category Z, which has none"},
  });
}

// Many of these edits upset the totals as well; a VAT a penny over also breaks the VAT total. The
// expected texts therefore also pin that the breakdown is judged before the totals. The Z entry
// without lines has amounts of 0, which agree with an empty sum, so it is the lack of lines that
// must refuse it.
TEST(DocumentCheck, RefusesABreakdownOrTotalsThatDisagreeWithTheLines) {
  // S 20: 888.39 taxable, 177.68 VAT; S 5: 89.99, 4.50; 978.38 + 182.18 = 1160.56.
  expect_refusals(joiners_week(), {
      {"missing entry", [](document& d) { d.vat_breakdown.pop_back(); },
       "VAT breakdown: has no entry for S at 5 (line 5)"},
      {"entry twice", [](document& d) { d.vat_breakdown.push_back(d.vat_breakdown[0]); },
       "VAT breakdown S at 20: is given twice"},
      {"same rate written otherwise",
       [](document& d) {
         d.vat_breakdown.push_back(d.vat_breakdown[0]);
         // "20.00" and "20" both scale to 200000, so this is a duplicate by value, while the
         // message quotes the rate as it was written.
         d.vat_breakdown.back().vat_rate = "20.00";
       },
       "VAT breakdown S at 20.00: is given twice"},
      {"entry without lines", [](document& d) { d.vat_breakdown.push_back({vat_category::zero_rated, "", 0, 0, ""}); },
       "VAT breakdown Z: has no lines"},
      {"entry rate", [](document& d) { d.vat_breakdown[1].vat_rate = "5%"; },
       "VAT breakdown S at 5%: rate \"5%\" is not a decimal above zero with at most 4 decimals"},
      {"taxable a penny over", [](document& d) { d.vat_breakdown[0].taxable_pence += 1; },
       "VAT breakdown S at 20 taxable amount: 888.40 is not the sum of its lines' nets"},
      {"VAT a penny over", [](document& d) { d.vat_breakdown[0].vat_pence += 1; },
       "VAT breakdown S at 20 VAT amount: 177.69 is not 20% of 888.39 rounded to the penny"},
      {"reason for S", [](document& d) { d.vat_breakdown[0].exemption_reason = "none"; },
       "VAT breakdown S at 20: has an exemption reason, which only category E takes"},
      {"line total", [](document& d) { d.totals.line_total_pence += 1; },
       "line total: 978.39 is not the sum of the line nets"},
      {"total without VAT", [](document& d) { d.totals.tax_exclusive_pence += 1; },
       "total without VAT: 978.39 is not the line total"},
      {"VAT total", [](document& d) { d.totals.vat_pence += 1; },
       "VAT total: 182.19 is not the sum of the VAT breakdown's VAT"},
      {"total with VAT", [](document& d) { d.totals.tax_inclusive_pence -= 1; },
       "total with VAT: 1160.55 is not the total without VAT plus the VAT total"},
      {"amount due", [](document& d) { d.totals.due_pence = 0; }, "amount due: 0.00 is not the total with VAT"},
      {"negative total", [](document& d) { d.totals.due_pence = -1; }, "amount due: is negative"},
  });

  // The breakdown follows the order of the lines, so entry 0 is the zero-rated one and entry 1 the
  // exempt one; the edits below rely on those positions.
  document mixed = with_lines(plain_document(),
                              {line_of("Books", "2", "C62", "7.25", "", vat_category::zero_rated, ""),
                               line_of("Exam fee", "1", "C62", "150", "", vat_category::exempt, "")},
                              "Exempt: examination services");
  // The two categories are mirror images here: E must have a reason and Z must not. A rate of "0"
  // on E is refused because the category takes no rate text at all, not even zero.
  expect_refusals(mixed, {
      {"E without a reason", [](document& d) { d.vat_breakdown[1].exemption_reason.clear(); },
       "VAT breakdown E exemption reason: is empty"},
      {"reason for Z", [](document& d) { d.vat_breakdown[0].exemption_reason = "why"; },
       "VAT breakdown Z: has an exemption reason, which only category E takes"},
      {"VAT on Z", [](document& d) { d.vat_breakdown[0].vat_pence = 1; }, "VAT breakdown Z VAT amount: is not 0.00"},
      {"rate on E", [](document& d) { d.vat_breakdown[1].vat_rate = "0"; },
       "VAT breakdown E: rate \"0\" is given for category E, which has none"},
  });
}

// Tries both neighbours of a tie and one value beyond them, for the net of a line without a
// discount and for the discount amount of a line with one.
TEST(DocumentCheck, TakesARoundingToTheNearestPennyEitherWayAtATie) {
  // 1 x 0.125 is 12.5 pence; 5 % of 8.90 is 44.5 pence.
  const struct {
    const char* price;
    const char* discount;
    // In the discounted cases the two add up to 890 every time, so the gross is always right and
    // only the discount decides. 890 x 50000 / 1000000 is 44.5, hence 44 and 45 pass and 46 fails.
    std::int64_t discount_pence, net_pence;
    bool accepted;
  } cases[] = {
      {"0.125", "", 0, 12, true},  {"0.125", "", 0, 13, true},  {"0.125", "", 0, 11, false},
      {"8.90", "5", 44, 846, true}, {"8.90", "5", 45, 845, true}, {"8.90", "5", 46, 844, false},
  };
  for (const auto& c : cases) {
    invoice_line line = line_of("Item", "1", "C62", c.price, c.discount, vat_category::standard, "20");
    // The amounts are replaced before with_lines() is called, so the breakdown and totals are
    // built from the altered net and cannot themselves cause a refusal.
    line.discount_pence = c.discount_pence;
    line.net_pence = c.net_pence;
    document d = with_lines(plain_document(), {line}, "");
    // Compares only accepted with refused; the reason is printed on failure but its wording is not
    // pinned here.
    EXPECT_EQ(check_document(d).empty(), c.accepted) << c.price << " " << c.net_pence << ": " << check_document(d);
  }
}

// Sums past the largest amount are refused, not wrapped.
TEST(DocumentSums, HoldsSumsThatDoNotFitForTheCheckToRefuse) {
  invoice_line huge = line_of("x", "1", "C62", "1", "", vat_category::standard, "20");
  // This is INT64_MAX pence written as pounds. In 10^-4 units it would be a hundred times larger
  // and does not fit, so the price counts as unreadable although it has just two decimals.
  huge.unit_price = "92233720368547758.07";
  huge.net_pence = INT64_MAX;
  document d = with_lines(plain_document(), {huge, huge}, "");
  // Two nets of INT64_MAX are added, and the total stays at the maximum instead of wrapping to a
  // negative number.
  EXPECT_EQ(d.totals.line_total_pence, INT64_MAX);
  EXPECT_EQ(check_document(d), "line 1 unit price: \"92233720368547758.07\" is not a decimal with at most 4 decimals");
  // Price and net become 0 so that both lines agree with themselves and the check gets past them
  // to the breakdown.
  d.lines[0].unit_price = d.lines[1].unit_price = "0";
  d.lines[0].net_pence = d.lines[1].net_pence = 0;
  // The breakdown was built before the edit and still holds the maximum, while the lines now sum
  // to 0, so the taxable amount is the first thing that disagrees.
  EXPECT_EQ(check_document(d), "VAT breakdown S at 20 taxable amount: 92233720368547758.07 is not the sum of its lines' nets");
}

TEST(DocumentSums, GroupsTheLinesByCategoryAndRateInTheOrderMet) {
  document_sums week = sums_of(joiners_week().lines, "");
  // ASSERT rather than EXPECT, because the references below would index past the end if an entry
  // were missing.
  ASSERT_EQ(week.vat_breakdown.size(), 2u);
  const vat_subtotal& s20 = week.vat_breakdown[0];
  const vat_subtotal& s5 = week.vat_breakdown[1];
  EXPECT_EQ(s20.vat_rate, "20");
  EXPECT_EQ(s20.taxable_pence, 88839);
  // The VAT is worked out on the summed net of the group, not line by line: 88839 x 200000 /
  // 1000000 = 17767.8.
  EXPECT_EQ(s20.vat_pence, 17768);  // 177.678
  EXPECT_EQ(s5.vat_rate, "5");
  EXPECT_EQ(s5.taxable_pence, 8999);
  EXPECT_EQ(s5.vat_pence, 450);  // 4.4995
  const document_totals& t = week.totals;
  EXPECT_EQ(t.line_total_pence, 97838);
  EXPECT_EQ(t.tax_exclusive_pence, 97838);
  // The sum of the two rounded entries, 17768 + 450, so no further rounding takes place in the
  // totals.
  EXPECT_EQ(t.vat_pence, 18218);
  EXPECT_EQ(t.tax_inclusive_pence, 116056);
  EXPECT_EQ(t.due_pence, 116056);

  auto line = [](vat_category category, const char* rate, const char* price) {
    return line_of("x", "1", "C62", price, "", category, rate);
  };
  // The categories are interleaved and one rate is written in two ways, so neither sorting nor
  // comparing the rate texts would give the expected result. Each price is taken once, so the
  // prices are also the nets.
  document_sums mixed = sums_of({line(vat_category::exempt, "", "10"), line(vat_category::standard, "10", "0.10"),
                                 line(vat_category::zero_rated, "", "3"), line(vat_category::standard, "10.0", "0.05"),
                                 line(vat_category::exempt, "", "1")},
                                "Exempt: insurance");
  // Five lines fall into three groups: E with 10.00 and 1.00, S at 10 with 0.10 and 0.05, and Z
  // with 3.00.
  ASSERT_EQ(mixed.vat_breakdown.size(), 3u);
  EXPECT_EQ(mixed.vat_breakdown[0].category, vat_category::exempt);
  EXPECT_EQ(mixed.vat_breakdown[0].taxable_pence, 1100);
  EXPECT_EQ(mixed.vat_breakdown[0].exemption_reason, "Exempt: insurance");
  // "10.0" joins the entry opened by "10", and the entry keeps the text of the line met first.
  EXPECT_EQ(mixed.vat_breakdown[1].vat_rate, "10");
  EXPECT_EQ(mixed.vat_breakdown[1].taxable_pence, 15);
  // check_document() would accept 1 here as well; this pins the one value that the builder
  // chooses.
  EXPECT_EQ(mixed.vat_breakdown[1].vat_pence, 2);  // 1.5 pence: a half penny rounds up
  EXPECT_EQ(mixed.vat_breakdown[2].category, vat_category::zero_rated);
  EXPECT_EQ(mixed.vat_breakdown[2].vat_pence, 0);
  // The exemption text is passed once for the whole document and must reach the E entry only,
  // since the check refuses a reason on Z.
  EXPECT_EQ(mixed.vat_breakdown[2].exemption_reason, "");
  EXPECT_EQ(mixed.totals.vat_pence, 2);
  // 1100 + 15 + 300 = 1415 without VAT, plus the 2 pence.
  EXPECT_EQ(mixed.totals.due_pence, 1417);
}

}  // namespace
}  // namespace qalo::invoice_tool::einvoice
