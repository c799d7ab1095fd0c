#include "qalo-invoice/issue/einvoice_for.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qalo::invoice_tool {
namespace {

TEST(ExactPence, TakesTwoPlaceAmountsExactlyAndRefusesTheRest) {
  struct pence_case {
    double amount;
    std::optional<std::int64_t> pence;
  };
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
  EXPECT_EQ(parse_einvoice_syntax("CII"), std::nullopt);
  EXPECT_EQ(parse_einvoice_syntax(""), std::nullopt);
  EXPECT_STREQ(syntax_name(einvoice_syntax::ubl), "ubl");

  seller_profile profile;
  EXPECT_EQ(effective_syntax(std::nullopt, &profile), einvoice_syntax::cii);
  profile.einvoice_syntax = "none";
  EXPECT_EQ(effective_syntax(std::nullopt, &profile), einvoice_syntax::none);
  EXPECT_EQ(effective_syntax(einvoice_syntax::ubl, &profile), einvoice_syntax::ubl);
  profile.einvoice_syntax = "ubl";
  EXPECT_EQ(effective_syntax(einvoice_syntax::none, &profile), einvoice_syntax::none);
  EXPECT_EQ(effective_syntax(einvoice_syntax::cii, nullptr), einvoice_syntax::none);
}

TEST(EntryRate, PrefersTheTaggedRateAndElseTheExactRatio) {
  ledger_entry entry;
  entry.record.subtotal = 10.10;
  entry.record.total_vat = 1.77;  // 17.5% rounded: no exact ratio
  EXPECT_EQ(entry_rate(entry), std::nullopt);
  entry.tags["vat_rate"] = "17.5";
  EXPECT_EQ(entry_rate(entry), 1750);
  entry.tags["vat_rate"] = "0";
  EXPECT_EQ(entry_rate(entry), std::nullopt);
  entry.tags.clear();
  entry.record.subtotal = 100;
  entry.record.total_vat = 20;
  EXPECT_EQ(entry_rate(entry), 2000);
}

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
  result<einvoice::document> made = document_for(sample_record(), sample_profile(), 1750, "");
  ASSERT_EQ(made.error(), "");
  const einvoice::document& d = made.value();
  EXPECT_EQ(d.number, "16671");
  EXPECT_EQ(d.issue_date, "2026-12-18");
  EXPECT_EQ(d.due_date, "2027-01-17");
  EXPECT_EQ(d.seller.legal_name, "Bramble Design Ltd");
  EXPECT_EQ(d.seller.trading_name, "Bramble Design");
  EXPECT_EQ(d.seller.address.lines, (std::vector<std::string>{"12 High Street", "Leeds"}));
  EXPECT_EQ(d.seller.address.postcode, "LS1 4AB");
  EXPECT_EQ(d.seller.address.country_code, "GB");
  EXPECT_EQ(d.buyer.name, "Smith & Sons");
  EXPECT_EQ(d.buyer.address.lines, (std::vector<std::string>{"1 Road", "York"}));
  EXPECT_EQ(d.buyer.address.country_code, "IE");
  EXPECT_EQ(d.item_name, "Boiler repair");
  EXPECT_EQ(d.net_pence, 123456);
  EXPECT_EQ(d.vat_pence, 21605);
  EXPECT_EQ(d.total_pence, 145061);
  EXPECT_EQ(d.vat_rate, "17.5");
  EXPECT_EQ(d.payment.iban, "");
  EXPECT_EQ(d.payment.sort_code, "601613");
  EXPECT_EQ(d.payment.account_number, "31926819");
  EXPECT_EQ(d.payment.terms, "Pay by 2027-01-17, thanks; 2027-01-17 is final");

  EXPECT_EQ(document_for(sample_record(), sample_profile(), 1750, "FR").value().buyer.address.country_code, "FR");
}

TEST(DocumentFor, NamesAndAccountFollowWhatTheProfileGives) {
  seller_profile p = sample_profile();
  p.legal_name.clear();
  p.iban = "GB29NWBK60161331926819";
  p.bic = "NWBKGB2L";
  result<einvoice::document> made = document_for(sample_record(), p, 1750, "");
  ASSERT_EQ(made.error(), "");
  EXPECT_EQ(made.value().seller.legal_name, "Bramble Design");
  EXPECT_EQ(made.value().seller.trading_name, "");
  EXPECT_EQ(made.value().payment.iban, "GB29NWBK60161331926819");
  EXPECT_EQ(made.value().payment.bic, "NWBKGB2L");
  EXPECT_EQ(made.value().payment.sort_code, "");
}

TEST(DocumentFor, SaysWhatTheEinvoiceCannotCarry) {
  struct refusal_case {
    const char* name;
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
    qalo::bz::invoice r = sample_record();
    seller_profile p = sample_profile();
    c.change(r, p);
    EXPECT_EQ(document_for(r, p, 1750, "").error(), c.error) << c.name;
  }
}

TEST(EinvoiceProblem, ChecksDatesFirstThenTheRate) {
  einvoice_plan plan{einvoice_syntax::cii, sample_profile()};
  qalo::bz::invoice r = sample_record();
  r.subtotal = 100;
  r.total_vat = 20;
  EXPECT_EQ(einvoice_problem(r, {}, plan, ""), "");
  struct date_case {
    const char* issue;
    const char* due;
    const char* error;
  };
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
  r.subtotal = 3;
  r.total_vat = 1;
  EXPECT_EQ(einvoice_problem(r, {}, plan, ""),
            "VAT: 1.00 is not an exact VAT rate of the subtotal 3.00; an e-invoice needs the rate: give it instead "
            "of the VAT (--vat-rate, or the vat_rate column)");
  EXPECT_EQ(einvoice_problem(r, {{"vat_rate", "33.33"}}, plan, ""), "");
  plan.profile.account_number.clear();
  EXPECT_EQ(einvoice_problem(r, {{"vat_rate", "33.33"}}, plan, ""),
            "the seller profile has no bank account for the e-invoice: set it with 'qalo-invoice profile set iban "
            "VALUE' (or sort_code and account_number), or issue without an e-invoice (--einvoice none)");
  plan.profile.iban = "GB29NWBK60161331926819";
  EXPECT_EQ(einvoice_problem(r, {{"vat_rate", "33.33"}}, plan, ""), "");
  plan.syntax = einvoice_syntax::none;
  r.issue_date = "tomorrow";
  EXPECT_EQ(einvoice_problem(r, {}, plan, ""), "");
}

}  // namespace
}  // namespace qalo::invoice_tool
