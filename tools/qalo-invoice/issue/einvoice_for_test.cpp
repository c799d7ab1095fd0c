/*
 * Checks the path from a ledger record and a seller profile to an e-invoice document: amounts
 * become whole pence, a syntax and a VAT rate are chosen, and the fields are mapped with or
 * without itemised lines. The document tests start from sample_record() and sample_profile() and
 * change a little, so a figure altered in either helper shifts the expectations of several tests.
 * Refusals are compared by their full text, and success is asserted as an empty error(), which
 * prints the reason when a test fails. The last tests cover electronic addresses and the seller's
 * own.
 */
#include "qalo-invoice/issue/einvoice_for.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "einvoice/writers.h"
#include "qalo-invoice/input/electronic_address.h"
#include "qalo-invoice/issue/peppol_parties.h"

namespace qalo::invoice_tool {
namespace {

TEST(ExactPence, TakesTwoPlaceAmountsExactlyAndRefusesTheRest) {
  struct pence_case {
    double amount;
    // Empty where exact_pence() must refuse the amount instead of rounding it.
    std::optional<std::int64_t> pence;
  };
  // Multiplying and truncating would turn 0.29 into 28 pence and 1.15 into 114, so those rows hold
  // the conversion to the nearest penny. 1e13 is a whole number of pence and still refused: the
  // upper limit lies above 999999999999.99.
  const pence_case cases[] = {
      {0.01, 1},
      {0.1, 10},
      {0.29, 29},  // 0.29 * 100 is 28.999999999999996 as a double
      {1.15, 115},
      {1234.56, 123456},
      {9999999.99, 999999999},
      {999999999999.99, 99999999999999},
      {-5.25, -525},
      {0, 0},
      {0.005, std::nullopt},
      {10.123, std::nullopt},
      {1e13, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const pence_case& c : cases) {
    EXPECT_EQ(exact_pence(c.amount), c.pence) << c.amount;
  }
}

TEST(EinvoiceSyntax, ReadsTheThreeNamesAndTheRunOrTheProfileDecides) {
  EXPECT_EQ(parse_einvoice_syntax("cii"), einvoice_syntax::cii);
  EXPECT_EQ(parse_einvoice_syntax("ubl"), einvoice_syntax::ubl);
  EXPECT_EQ(parse_einvoice_syntax("none"), einvoice_syntax::none);
  // Names match in lower case only, and an empty text is no syntax at all, which differs from the
  // explicit "none".
  EXPECT_EQ(parse_einvoice_syntax("CII"), std::nullopt);
  EXPECT_EQ(parse_einvoice_syntax(""), std::nullopt);
  EXPECT_STREQ(syntax_name(einvoice_syntax::ubl), "ubl");

  seller_profile profile;
  // A default-constructed profile gives cii, so leaving an e-invoice out takes an explicit "none".
  EXPECT_EQ(effective_syntax(std::nullopt, &profile), einvoice_syntax::cii);
  profile.einvoice_syntax = "none";
  EXPECT_EQ(effective_syntax(std::nullopt, &profile), einvoice_syntax::none);
  // The run's choice beats the profile's in both directions: here it turns an e-invoice on, and
  // below it turns one off.
  EXPECT_EQ(effective_syntax(einvoice_syntax::ubl, &profile), einvoice_syntax::ubl);
  profile.einvoice_syntax = "ubl";
  EXPECT_EQ(effective_syntax(einvoice_syntax::none, &profile), einvoice_syntax::none);
  // Without a profile the answer is none, even though the run asks for cii.
  EXPECT_EQ(effective_syntax(einvoice_syntax::cii, nullptr), einvoice_syntax::none);
  EXPECT_EQ(parse_einvoice_syntax("peppol"), einvoice_syntax::peppol);
  EXPECT_STREQ(syntax_name(einvoice_syntax::peppol), "peppol");
  // The client's stands between the run's and the profile's.
  EXPECT_EQ(effective_syntax(std::nullopt, &profile, "peppol"), einvoice_syntax::peppol);
  EXPECT_EQ(effective_syntax(einvoice_syntax::cii, &profile, "peppol"), einvoice_syntax::cii);
  // An empty client syntax counts as no choice, so the profile's ubl applies.
  EXPECT_EQ(effective_syntax(std::nullopt, &profile, ""), einvoice_syntax::ubl);
}


TEST(EntryRate, PrefersTheTaggedRateAndElseTheExactRatio) {
  issued_invoice entry;
  // Rates are in hundredths of a percent: 17.5% is 1750. 17.5% of 10.10 is 1.7675, kept as 1.77,
  // and 177 / 1010 is 17.5247...%, which is no whole number of hundredths, so the amounts alone
  // cannot give the rate back.
  entry.record.subtotal = 10.10;
  entry.record.total_vat = 1.77;  // 17.5% rounded: no exact ratio
  EXPECT_EQ(entry_rate(entry), std::nullopt);
  // The tagged rate is returned as it stands, although the rounded amounts do not lead back to it.
  entry.vat_rate = 1750;
  EXPECT_EQ(entry_rate(entry), 1750);
  // A rate its line held that does not read is kept as it is, and gives none.
  entry.vat_rate.reset();
  entry.kept_words["vat_rate"] = "0";
  EXPECT_EQ(entry_rate(entry), std::nullopt);
  entry.kept_words.clear();
  entry.record.subtotal = 100;
  entry.record.total_vat = 20;
  // With nothing tagged or kept, 20.00 on 100.00 is exactly 20%, so the rate comes from the
  // amounts.
  EXPECT_EQ(entry_rate(entry), 2000);
}

// A seller with a UK account and no IBAN; tests that need an IBAN add it to their own copy.
// address_line2 stays unset so that the mapping has a gap to close, and the payment terms name the
// due date twice so that replacing only the first would show.
seller_profile sample_profile() {
  seller_profile p;
  p.trading_name = "Bramble Design";
  p.legal_name = "Bramble Design Ltd";
  p.address_line1 = "12 High Street";
  p.address_line3 = "Leeds";
  p.postcode = "LS1 4AB";
  p.vat_number = "GB123456789";
  p.sort_code = "60-16-13";
  p.account_number = "31926819";
  p.payment_terms = "Pay by <due date>, thanks; <due date> is final";
  p.buyer_country = "IE";
  return p;
}

// An invoice without itemised lines. Its VAT is 17.5% of the subtotal, 216.048 rounded to 216.05,
// which is why the tests pass 1750 with it. cli_addr2 stays unset, like the seller's second line.
qalo::bz::invoice sample_record() {
  qalo::bz::invoice r;
  r.id = 16671;
  r.issue_date = "2026-12-18";
  r.due_date = "2027-01-17";
  r.client_ref = "Smith & Sons";
  r.cli_addr1 = "1 Road";
  r.cli_addr3 = "York";
  r.concept = "Boiler repair";
  r.subtotal = 1234.56;
  r.total_vat = 216.05;
  return r;
}

TEST(DocumentFor, MapsRecordProfileRateAndCountry) {
  // The empty last argument leaves the buyer's country to the profile, which says IE.
  result<einvoice::document> made = document_for(sample_record(), sample_profile(), 1750, "");
  ASSERT_EQ(made.error(), "");
  const einvoice::document& d = made.value();
  EXPECT_EQ(d.number, "16671");
  EXPECT_EQ(d.issue_date, "2026-12-18");
  EXPECT_EQ(d.due_date, "2027-01-17");
  EXPECT_EQ(d.seller.legal_name, "Bramble Design Ltd");
  EXPECT_EQ(d.seller.trading_name, "Bramble Design");
  // The unset second line is dropped, not carried as an empty string.
  EXPECT_EQ(d.seller.address.lines, (std::vector<std::string>{"12 High Street", "Leeds"}));
  EXPECT_EQ(d.seller.address.postcode, "LS1 4AB");
  EXPECT_EQ(d.seller.address.country_code, "GB");
  EXPECT_EQ(d.buyer.name, "Smith & Sons");
  EXPECT_EQ(d.buyer.address.lines, (std::vector<std::string>{"1 Road", "York"}));
  EXPECT_EQ(d.buyer.address.country_code, "IE");
  EXPECT_EQ(d.buyer.address.town, "");  // the writers take "York", the last line
  ASSERT_EQ(d.lines.size(), 1u);
  // A record without lines becomes a single line: the concept is its name, the quantity is 1 and
  // the subtotal is both its price and its net amount.
  const einvoice::invoice_line& line = d.lines[0];
  EXPECT_EQ(line.item_name, "Boiler repair");
  EXPECT_EQ(line.quantity, "1");
  EXPECT_EQ(line.unit_code, "C62");
  EXPECT_EQ(line.unit_price, "1234.56");
  EXPECT_EQ(line.discount_percent, "");
  EXPECT_EQ(line.net_pence, 123456);
  EXPECT_EQ(line.category, einvoice::vat_category::standard);
  // 1750 is written as a percentage without trailing zeros, "17.5" and not "17.50".
  EXPECT_EQ(line.vat_rate, "17.5");
  ASSERT_EQ(d.vat_breakdown.size(), 1u);
  EXPECT_EQ(d.vat_breakdown[0].vat_rate, "17.5");
  EXPECT_EQ(d.vat_breakdown[0].taxable_pence, 123456);
  EXPECT_EQ(d.vat_breakdown[0].vat_pence, 21605);
  EXPECT_EQ(d.totals.line_total_pence, 123456);
  EXPECT_EQ(d.totals.tax_exclusive_pence, 123456);
  EXPECT_EQ(d.totals.vat_pence, 21605);
  // 123456 + 21605 pence; nothing is paid in advance here, so the amount due is the same.
  EXPECT_EQ(d.totals.tax_inclusive_pence, 145061);
  EXPECT_EQ(d.totals.due_pence, 145061);
  EXPECT_EQ(d.payment_reference, "16671");
  EXPECT_EQ(d.references.tax_point_date, "");
  EXPECT_EQ(d.payment.iban, "");
  // The hyphens of 60-16-13 are taken out.
  EXPECT_EQ(d.payment.sort_code, "601613");
  EXPECT_EQ(d.payment.account_number, "31926819");
  EXPECT_EQ(d.payment.terms, "Pay by 2027-01-17, thanks; 2027-01-17 is final");

  // A country given by the caller wins over the profile's IE.
  EXPECT_EQ(document_for(sample_record(), sample_profile(), 1750, "FR").value().buyer.address.country_code, "FR");
}

TEST(DocumentFor, NamesAndAccountFollowWhatTheProfileGives) {
  seller_profile p = sample_profile();
  // Without a legal name the trading name takes its place, and the trading name is then left empty
  // so that the same name is not given twice.
  p.legal_name.clear();
  p.iban = "GB29NWBK60161331926819";
  p.bic = "NWBKGB2L";
  result<einvoice::document> made = document_for(sample_record(), p, 1750, "");
  ASSERT_EQ(made.error(), "");
  EXPECT_EQ(made.value().seller.legal_name, "Bramble Design");
  EXPECT_EQ(made.value().seller.trading_name, "");
  EXPECT_EQ(made.value().payment.iban, "GB29NWBK60161331926819");
  EXPECT_EQ(made.value().payment.bic, "NWBKGB2L");
  // The profile still holds a sort code, but the IBAN replaces it: the document names one account,
  // not two.
  EXPECT_EQ(made.value().payment.sort_code, "");
}

// Pounds go by credit transfer (30) to an IBAN as to a UK account; SEPA (58)
// is for euro to an IBAN.
TEST(DocumentFor, PaysPoundsByCreditTransferToAnIbanOrAUkAccount) {
  seller_profile with_iban = sample_profile();
  with_iban.iban = "GB29NWBK60161331926819";
  const struct {
    const char* what;
    seller_profile profile;
    // The account id expected in the payment means. For a UK account it is the sort code without
    // hyphens followed by the account number: 601613 and 31926819.
    const char* account;
  } cases[] = {
      {"IBAN", with_iban, "GB29NWBK60161331926819"},
      {"sort code and account", sample_profile(), "60161331926819"},
  };
  for (const auto& c : cases) {
    result<einvoice::document> made = document_for(sample_record(), c.profile, 1750, "");
    ASSERT_EQ(made.error(), "") << c.what;
    einvoice::payment_means means = einvoice::payment_means_of(made.value().payment, made.value().currency);
    EXPECT_EQ(means.code, "30") << c.what;
    EXPECT_EQ(means.account_id, c.account) << c.what;
    // Both writers run on the same document, so the code chosen by payment_means_of() is also seen
    // in the XML they produce.
    for (const result<std::string>& xml : {einvoice::to_cii(made.value()), einvoice::to_ubl(made.value())}) {
      ASSERT_EQ(xml.error(), "") << c.what;
      bool cii = xml.value().find("<ram:TypeCode>30</ram:TypeCode>") != std::string::npos;
      bool ubl = xml.value().find("<cbc:PaymentMeansCode>30</cbc:PaymentMeansCode>") != std::string::npos;
      // The loop does not know which writer made this XML, and the two syntaxes name the element
      // differently, so either spelling will do.
      EXPECT_TRUE(cii || ubl) << c.what << xml.value();
    }
  }
  // The code depends on the currency and the account together: the same IBAN gives 58 for EUR and
  // 30 for GBP, while a sort code and account number give 30 even for EUR.
  einvoice::payment_account euro;
  euro.iban = "DE89370400440532013000";
  EXPECT_EQ(einvoice::payment_means_of(euro, "EUR").code, "58");
  EXPECT_EQ(einvoice::payment_means_of(euro, "GBP").code, "30");
  einvoice::payment_account uk;
  uk.sort_code = "601613";
  uk.account_number = "31926819";
  EXPECT_EQ(einvoice::payment_means_of(uk, "EUR").code, "30");
}

TEST(DocumentForLines, TakesTheLinesReferencesAndTownAndSumsThem) {
  einvoice::itemised_invoice invoice;
  einvoice::invoice_line labour;
  labour.item_name = "Labour";
  labour.quantity = "3";
  labour.unit_code = "DAY";
  labour.unit_price = "220.00";
  // 3 x 220.00 is 660.00; net amounts are pence, while prices stay text in pounds.
  labour.net_pence = 66000;
  labour.vat_rate = "20";
  // The quantity is left at its default, which the refusal at the end of this test shows to be 1.
  einvoice::invoice_line seat;
  seat.item_name = "Child car seat";
  seat.unit_price = "89.99";
  seat.net_pence = 8999;
  seat.vat_rate = "5";
  einvoice::invoice_line fee = seat;
  fee.item_name = "Exam fee";
  fee.unit_price = "40";
  fee.net_pence = 4000;
  fee.category = einvoice::vat_category::exempt;
  // An exempt line carries no rate, so the 5 copied from the seat must go.
  fee.vat_rate.clear();
  invoice.lines = {labour, seat, fee};
  invoice.exemption_reason = "Exempt: examination services";
  invoice.references.tax_point_date = "2026-12-15";
  invoice.references.buyer_reference = "CC-4410";
  invoice.references.order_reference = "PO 88123";
  invoice.references.note = "Week 50";
  invoice.buyer_town = "York";
  invoice.buyer_postcode = "YO1 7HH";

  qalo::bz::invoice record = sample_record();
  // Differs from buyer_town, so that a town taken from the last address line would be noticed.
  record.cli_addr3 = "Clifton";
  // The record's subtotal is still 1234.56 while the lines add up to 789.99, and this succeeds:
  // the totals come from the lines, and comparing them with the record is left to
  // entry_document().
  result<einvoice::document> made = document_for_lines(record, sample_profile(), invoice, "");
  ASSERT_EQ(made.error(), "");
  const einvoice::document& d = made.value();
  EXPECT_EQ(d.number, "16671");
  EXPECT_EQ(d.payment_reference, "16671");
  EXPECT_EQ(d.buyer.address.lines, (std::vector<std::string>{"1 Road", "Clifton"}));
  EXPECT_EQ(d.buyer.address.town, "York");
  EXPECT_EQ(d.buyer.address.postcode, "YO1 7HH");
  EXPECT_EQ(d.references.tax_point_date, "2026-12-15");
  EXPECT_EQ(d.references.order_reference, "PO 88123");
  ASSERT_EQ(d.lines.size(), 3u);
  EXPECT_EQ(d.lines[0].unit_code, "DAY");
  ASSERT_EQ(d.vat_breakdown.size(), 3u);
  // One entry for each rate or category: 20% of 660.00 is 132.00, and 5% of 89.99 is 4.4995,
  // rounded to 4.50. The exempt 40.00 adds no VAT.
  EXPECT_EQ(d.vat_breakdown[0].vat_pence, 13200);
  EXPECT_EQ(d.vat_breakdown[1].vat_pence, 450);
  EXPECT_EQ(d.vat_breakdown[2].exemption_reason, "Exempt: examination services");
  EXPECT_EQ(d.totals.line_total_pence, 78999);
  EXPECT_EQ(d.totals.due_pence, 78999 + 13650);

  invoice.lines[1].net_pence += 1;
  EXPECT_EQ(document_for_lines(record, sample_profile(), invoice, "").error(),
            "line 2 net amount: 90.00 is not 1 x 89.99 rounded to the penny");
}

TEST(EntryDocument, TakesAnEntrysLinesAndHoldsThemToItsAmounts) {
  issued_invoice entry;
  entry.record = sample_record();
  // Lines are kept as JSON text with numbers as strings, so "12.4" reaches the document as it was
  // written.
  entry.lines =
      R"([{"description":"Oak","qty":"14","unit":"MTR","price":"12.4","vat_rate":"20"},)"
      R"({"description":"Hinge","qty":"1","unit":"H87","price":"0.99","discount":"50","vat_rate":"20"}])";
  entry.tax_point = entry.record.issue_date;
  entry.buyer_ref = "CC-4410";
  entry.record.subtotal = 174.10;  // 173.60 + 0.50 (0.495 rounded up)
  entry.record.total_vat = 34.82;
  result<einvoice::document> made = entry_document(entry, sample_profile(), "GB");
  ASSERT_EQ(made.error(), "");
  const einvoice::document& d = made.value();
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[0].quantity, "14");
  EXPECT_EQ(d.lines[0].unit_price, "12.4");
  EXPECT_EQ(d.lines[0].discount_pence, 0);
  EXPECT_EQ(d.lines[1].discount_percent, "50");
  EXPECT_EQ(d.lines[1].net_pence, 50);
  // The discount is the gross less the rounded net, 99 - 50 = 49. Rounding 0.495 on its own would
  // give 50, and the price less the discount would no longer be the net.
  EXPECT_EQ(d.lines[1].discount_pence, 49);
  EXPECT_EQ(d.references.tax_point_date, "");  // the issue date's
  EXPECT_EQ(d.references.buyer_reference, "CC-4410");
  EXPECT_EQ(d.buyer.address.country_code, "GB");

  // A ledger line whose amounts are not its lines' (edited by hand) gets
  // no e-invoice that says otherwise than its page.
  entry.record.total_vat = 34.83;
  EXPECT_EQ(entry_document(entry, sample_profile(), "").error(),
            "the lines' net 174.10 and VAT 34.82 are not the invoice's subtotal 174.10 and VAT 34.83");
  // "[]" claims lines and holds none, so it is an error. The VAT is still the wrong 34.83, which
  // shows that the lines are priced before the amounts are compared.
  entry.lines = "[]";
  EXPECT_EQ(entry_document(entry, sample_profile(), "").error(),
            "invoice 16671: its lines cannot be priced: has no lines");
}

TEST(DocumentFor, SaysWhatTheEinvoiceCannotCarry) {
  struct refusal_case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(qalo::bz::invoice&, seller_profile&);
    const char* error;
  };
  const refusal_case cases[] = {
      {"third decimal", [](qalo::bz::invoice& r, seller_profile&) { r.subtotal = 0.005; },
       "subtotal: is not a whole number of pence"},
      {"VAT third decimal", [](qalo::bz::invoice& r, seller_profile&) { r.total_vat = 1.001; },
       "VAT: is not a whole number of pence"},
      {"no VAT number", [](qalo::bz::invoice&, seller_profile& p) { p.vat_number.clear(); },
       "seller VAT number: is empty"},
      {"no client address", [](qalo::bz::invoice& r, seller_profile&) { r.cli_addr1 = r.cli_addr3 = ""; },
       "buyer address: has 0 lines, not 1 to 3"},
      {"bad date", [](qalo::bz::invoice& r, seller_profile&) { r.issue_date = "18/12/2026"; },
       "issue date \"18/12/2026\" is not a calendar date YYYY-MM-DD"},
  };
  for (const refusal_case& c : cases) {
    // Fresh copies for each case, so that one change cannot cause the next refusal.
    qalo::bz::invoice r = sample_record();
    seller_profile p = sample_profile();
    c.change(r, p);
    EXPECT_EQ(document_for(r, p, 1750, "").error(), c.error) << c.name;
  }
}

TEST(EinvoiceProblem, ChecksDatesFirstThenTheRate) {
  einvoice_plan plan{einvoice_syntax::cii, sample_profile()};
  qalo::bz::invoice r = sample_record();
  // 20.00 on 100.00 is an exact rate, so the empty entry passed below needs no tagged one.
  r.subtotal = 100;
  r.total_vat = 20;
  EXPECT_EQ(einvoice_problem(r, {}, plan, ""), "");
  struct date_case {
    const char* issue;
    const char* due;
    const char* error;
  };
  // 2026 has no 29 February but 2028 has, a one-digit month is refused, and a due date equal to
  // the issue date is allowed.
  const date_case dates[] = {
      {"2026-02-29", "2026-03-01", "issue date \"2026-02-29\" is not a calendar date YYYY-MM-DD"},
      {"2026-12-18", "2027-1-17", "due date \"2027-1-17\" is not a calendar date YYYY-MM-DD"},
      {"2026-12-18", "2026-12-17", "due date 2026-12-17 is before the issue date 2026-12-18"},
      {"2028-02-29", "2028-02-29", ""},
  };
  for (const date_case& c : dates) {
    qalo::bz::invoice dated = r;
    dated.issue_date = c.issue;
    dated.due_date = c.due;
    EXPECT_EQ(einvoice_problem(dated, {}, plan, ""), c.error) << c.issue << " " << c.due;
  }
  // A third has no exact rate in hundredths of a percent. Tagging 3333 settles it, and 33.33% of
  // 3.00 still rounds to 1.00.
  r.subtotal = 3;
  r.total_vat = 1;
  EXPECT_EQ(einvoice_problem(r, {}, plan, ""),
            "VAT: 1.00 is not an exact VAT rate of the subtotal 3.00; an e-invoice needs the rate: give it instead "
            "of the VAT (--vat-rate, or the vat_rate column)");
  issued_invoice rated;
  rated.vat_rate = 3333;
  EXPECT_EQ(einvoice_problem(r, rated, plan, ""), "");
  // A sort code without its account number is no account; an IBAN alone is one, even with that
  // sort code left behind.
  plan.profile.account_number.clear();
  EXPECT_EQ(einvoice_problem(r, rated, plan, ""),
            "the seller profile has no bank account for the e-invoice: set it with 'qalo-invoice profile set iban "
            "VALUE' (or sort_code and account_number), or issue without an e-invoice (--einvoice none)");
  plan.profile.iban = "GB29NWBK60161331926819";
  EXPECT_EQ(einvoice_problem(r, rated, plan, ""), "");
  // With no e-invoice wanted nothing is checked: the date is unreadable and the empty entry has no
  // rate, yet no problem is told.
  plan.syntax = einvoice_syntax::none;
  r.issue_date = "tomorrow";
  EXPECT_EQ(einvoice_problem(r, {}, plan, ""), "");
}

TEST(ElectronicAddresses, ReadAsSchemeAndId) {
  // The first twelve digits, weighted 1 and 3 in turn from the left, add up to 90, so the check
  // digit is 0. The same number ending in 1 is refused below.
  result<electronic_address> gln = read_electronic_address("0088:5012345678900");
  ASSERT_TRUE(gln.ok()) << gln.error();
  EXPECT_EQ(gln.value().scheme, "0088");
  EXPECT_EQ(gln.value().id, "5012345678900");
  EXPECT_EQ(address_text(gln.value()), "0088:5012345678900");
  EXPECT_EQ(read_electronic_address("9932:GB123456789").error(), "");
  const std::string list = " is not on the Peppol list of electronic address schemes (e.g. 0088 a GLN, 9932 a UK "
                           "VAT number)";
  // The rows follow the checks: first the form SCHEME:ID, with neither side empty and no space in
  // the id, then the scheme's place on the list, then the GLN's length and check digit. "088" is
  // not padded to "0088".
  const struct {
    const char* text;
    std::string reason;
  } refused[] = {
      {"", "'' is not SCHEME:ID, e.g. 0088:5060012349998"},
      {"0088", "'0088' is not SCHEME:ID, e.g. 0088:5060012349998"},
      {":5012345678900", "':5012345678900' is not SCHEME:ID, e.g. 0088:5060012349998"},
      {"0088:", "'0088:' is not SCHEME:ID, e.g. 0088:5060012349998"},
      {"9932:GB 123", "'9932:GB 123' is not SCHEME:ID, e.g. 0088:5060012349998"},
      {"1234:X", "scheme '1234'" + list},
      {"088:5012345678900", "scheme '088'" + list},
      {"0088:5012345678901", "'5012345678901' is not a GLN (13 digits, the last their check digit)"},
      {"0088:501234567890", "'501234567890' is not a GLN (13 digits, the last their check digit)"},
  };
  for (const auto& c : refused) EXPECT_EQ(read_electronic_address(c.text).error(), c.reason) << c.text;
}

TEST(SellerEndpoint, TheProfilesOrItsVatNumber) {
  seller_profile profile = sample_profile();
  profile.vat_number = "GB123456789";
  // With neither peppol_scheme nor peppol_id set, the VAT number stands in under scheme 9932.
  result<electronic_address> vat = seller_endpoint(profile);
  ASSERT_TRUE(vat.ok()) << vat.error();
  EXPECT_EQ(address_text(vat.value()), "9932:GB123456789");
  profile.peppol_scheme = "0088";
  profile.peppol_id = "5060012349998";
  result<electronic_address> gln = seller_endpoint(profile);
  ASSERT_TRUE(gln.ok()) << gln.error();
  EXPECT_EQ(address_text(gln.value()), "0088:5060012349998");

  const std::string prefix = "e-invoice peppol: ";
  // A half-set pair is refused even when a VAT number is there: falling back would hide the
  // seller's unfinished setting behind another address.
  const struct {
    const char* scheme;
    const char* id;
    const char* vat;
    std::string reason;
  } refused[] = {
      {"", "", "", prefix + "the seller has no electronic address, nor a VAT number to take as one: set it with "
                            "'qalo-invoice profile set peppol_id ID' and 'qalo-invoice profile set peppol_scheme SCHEME'"},
      {"0088", "", "GB123456789",
       prefix + "the seller profile has peppol_scheme 0088 but no peppol_id: set it with 'qalo-invoice profile set "
                "peppol_id ID'"},
      {"", "5060012349998", "GB123456789",
       prefix + "the seller profile has peppol_id 5060012349998 but no peppol_scheme: set it with 'qalo-invoice "
                "profile set peppol_scheme SCHEME'"},
      {"0088", "5060012349999", "GB123456789",
       prefix + "the seller profile's peppol_id 5060012349999 is not a GLN (13 digits, the last their check digit), "
                "as scheme 0088 needs: set it with 'qalo-invoice profile set peppol_id ID'"},
  };
  for (const auto& c : refused) {
    // All three fields are set for every row, so nothing from the row before, or from the
    // successful calls above, carries over.
    profile.peppol_scheme = c.scheme;
    profile.peppol_id = c.id;
    profile.vat_number = c.vat;
    EXPECT_EQ(seller_endpoint(profile).error(), c.reason) << c.scheme << ":" << c.id;
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
