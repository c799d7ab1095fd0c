/*
 * Turns a seller profile, an invoice record and its amounts into one flat list of token names and
 * values for the page template. make_tool_tokens() adds the heading and dates first, then sends
 * five groups of text through add_block(), and ends with the VAT label, the sums and the page's
 * tokens. The first block that does not fit ends the work: its refusal is returned and the tokens
 * gathered so far are dropped. payment_items() builds the payment texts separately and can be
 * called on its own.
 */
#include "qalo-invoice/page/tool_tokens.h"

#include "qalo-invoice/input/money.h"
#include "qalo-invoice/seller/profile_dates.h"
#include "qalo-invoice/page/line_pages.h"
#include "qalo-invoice/seller/profile_checks.h"
#include "qalo-invoice/page/text_fit.h"

namespace qalo::invoice_tool {
namespace {

// The blocks of the tool's template: line slots, width and text sizes in
// tenths of a millimetre, matching invoice_template.svg.
constexpr block_layout seller_name_block{"seller name", 1000, 3, 54, 22};
constexpr block_layout seller_block{"seller details", 1000, 14, 29, 22};
constexpr block_layout client_block{"client details", 1100, 8, 36, 22};
// Six lines of 114 mm, with text from 3.6 mm down to 2.2 mm. The numbers must change together with
// the template's, or text is fitted to a space the page does not have.
constexpr block_layout concept_block{"description", 1140, 6, 36, 22};
constexpr block_layout payment_block{"payment details", 1700, 9, 34, 22};

// Without the test a bare label such as "IBAN: " would count as text and take up a line of its
// block.
std::string labelled(const std::string& label, const std::string& value) {
  return value.empty() ? std::string() : label + value;
}

// Integer division and remainder give one decimal: 36 becomes "3.6". This holds for sizes of 0 and
// more; a negative one would put a minus sign after the point.
std::string size_text(int tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

// The two escaped bytes are the pound sign in UTF-8.
std::string money(std::int64_t pence) { return "\xC2\xA3 " + pence_text(pence); }

// Puts a fitted block's lines into its numbered tokens, empty ones after
// the last line, and its size. Returns "" or the refusal of a block that did
// not fit.
std::string add_block(const char* prefix, const std::vector<block_item>& items, const block_layout& layout,
                      tool_tokens& out) {
  // Fitting comes before the first token is added, so a refused block leaves `out` as it was.
  result<block_fit> fitted = fit_block(items, layout);
  if (!fitted.ok()) return fitted.error();
  const block_fit& fit = fitted.value();
  // Counts over the block's slots, not the fitted lines, so the same tokens come out for short and
  // long texts. With three fitted lines in the client block, CLIENT_4 to CLIENT_8 are still added,
  // empty. Token numbers start at 1, line indexes at 0.
  for (std::size_t i = 0; i < layout.lines; ++i) {
    out.emplace_back(std::string("<:") + prefix + "_" + std::to_string(i + 1) + ":>",
                     i < fit.lines.size() ? fit.lines[i] : std::string());
  }
  out.emplace_back(std::string("<:") + prefix + "_SIZE:>", size_text(fit.size_tenths));
  return "";
}

std::string replaced_due_date(std::string terms, const std::string& due_date) {
  const std::string mark = "<due date>";
  // The search goes on after the inserted date, so the loop ends even if the date text held the
  // mark itself. An empty date just removes the mark.
  for (std::size_t at = terms.find(mark); at != std::string::npos; at = terms.find(mark, at + due_date.size())) {
    terms.replace(at, mark.size(), due_date);
  }
  return terms;
}

}  // namespace

std::vector<block_item> payment_items(const seller_profile& p, const qalo::bz::invoice& record,
                                      const credit_page* credit) {
  // A credit note's terms are passed on as they are; a <due date> mark in them is not replaced.
  if (credit != nullptr) return {{"payment_terms", credit->terms}};
  // Sort code and account number share one line. If only one is given it stands alone, and if both
  // are empty labelled() makes the whole text empty. The item is named sort_code in each case, so
  // a refusal names that field even when only the account number is filled.
  std::string bank_account = p.sort_code.empty() ? labelled("Account number: ", p.account_number)
                             : p.account_number.empty()
                                 ? "Sort code: " + p.sort_code
                                 : "Sort code: " + p.sort_code + " \xC2\xB7 Account number: " + p.account_number;
  std::string reference = record.closed ? std::to_string(record.id) : std::string();
  // The reference must stay last: make_tool_tokens() leaves out the last item when it decides
  // whether the block gets a title. Add a new payment detail before it.
  return {
      {"account_name", labelled("Account name: ", p.account_name)},
      {"bank_name", labelled("Bank: ", p.bank_name)},
      {"sort_code", bank_account},
      {"iban", labelled("IBAN: ", iban_groups(p.iban))},
      {"bic", labelled("BIC: ", p.bic)},
      {"payment_terms", replaced_due_date(p.payment_terms, shown_date(p.date_format, record.due_date))},
      {"id", labelled("Payment reference: ", reference)},
  };
}

result<tool_tokens> make_tool_tokens(const seller_profile& p, const qalo::bz::invoice& record,
                                     const invoice_amounts& amounts, const credit_page* credit) {
  tool_tokens out;
  out.emplace_back("<:TITLE:>", credit != nullptr ? "CREDIT NOTE" : "INVOICE");
  out.emplace_back("<:NUMBER_LABEL:>", credit != nullptr ? "Credit note number" : "Invoice number");
  // A credit note asks for nothing, so it is due on no day.
  out.emplace_back("<:DUE_DISPLAY:>", credit != nullptr ? "none" : "inline");
  // The library's own date tokens keep the dates as given, for the
  // templates made before the profile chose how dates are printed.
  out.emplace_back("<:ISSUE_DATE_SHOWN:>", shown_date(p.date_format, record.issue_date));
  out.emplace_back("<:DUE_DATE_SHOWN:>", shown_date(p.date_format, record.due_date));
  if (std::string refusal = add_block("SELLER_NAME", {{"trading_name", p.trading_name}}, seller_name_block, out);
      !refusal.empty()) {
    return failed{refusal};
  }
  // Only the exact code GB is spelled out; another code is printed as the profile holds it.
  std::string country = p.country == "GB" ? "United Kingdom" : p.country;
  // Eleven items share 14 lines, which leaves three for texts that need more than one line when
  // all are filled.
  if (std::string refusal = add_block("SELLER",
                                      {{"legal_name", p.legal_name},
                                       {"address_line1", p.address_line1},
                                       {"address_line2", p.address_line2},
                                       {"address_line3", p.address_line3},
                                       {"address_line4", p.address_line4},
                                       {"postcode", p.postcode},
                                       {"country", country},
                                       {"vat_number", labelled("VAT No. ", p.vat_number)},
                                       {"company_number", labelled("Company No. ", p.company_number)},
                                       {"email", p.email},
                                       {"phone", labelled("Tel. ", p.phone)}},
                                      seller_block, out);
      !refusal.empty()) {
    return failed{refusal};
  }
  if (std::string refusal = add_block("CLIENT",
                                      {{"client_ref", record.client_ref},
                                       {"cli_addr1", record.cli_addr1},
                                       {"cli_addr2", record.cli_addr2},
                                       {"cli_addr3", record.cli_addr3}},
                                      client_block, out);
      !refusal.empty()) {
    return failed{refusal};
  }
  if (std::string refusal = add_block("CONCEPT", {{"concept", record.concept}}, concept_block, out);
      !refusal.empty()) {
    return failed{refusal};
  }

  std::vector<block_item> payment = payment_items(p, record, credit);
  // The reference, last, is no payment detail on its own.
  bool any_payment = false;
  // For an invoice the list has seven items even when their texts are empty, so six are looked at
  // and the subtraction cannot wrap below zero. A credit note's single item, its terms, does
  // count.
  const std::size_t details = credit != nullptr ? payment.size() : payment.size() - 1;
  for (std::size_t i = 0; i < details; ++i) any_payment = any_payment || !payment[i].text.empty();
  if (std::string refusal = add_block("PAYMENT", payment, payment_block, out); !refusal.empty()) {
    return failed{refusal};
  }
  // The token is added even without a title. A closed invoice with no payment details therefore
  // prints its reference line with no heading above it.
  out.emplace_back("<:PAYMENT_TITLE:>", any_payment ? "PAYMENT DETAILS" : "");

  // A rate given with the amounts wins over one worked out from the sums. When neither is there,
  // the label is plain "VAT" without a percentage.
  std::optional<std::int64_t> rate = amounts.rate_basis_points;
  if (!rate) rate = rate_of(amounts.subtotal_pence, amounts.vat_pence);
  out.emplace_back("<:VAT_LABEL:>", rate ? "VAT (" + rate_text(*rate) + "%)" : std::string("VAT"));
  out.emplace_back("<:SUBTOTAL_AMOUNT:>", money(amounts.subtotal_pence));
  out.emplace_back("<:VAT_AMOUNT:>", money(amounts.vat_pence));
  // The total is added up here from the two sums printed above it, so the three agree: 10000 and
  // 2000 pence give 12000.
  out.emplace_back("<:TOTAL_AMOUNT:>", money(amounts.subtotal_pence + amounts.vat_pence));
  for (auto& token : concept_page_tokens()) out.push_back(std::move(token));
  return out;
}

}  // namespace qalo::invoice_tool
