/*
 * Two checks on a credit note, each giving one reason as text or an empty string.
 * credited_problem() looks only at the credited invoice and the date; page_refusal() takes the
 * entry made from it and asks first the page, then the e-invoice. Both stop at the first reason
 * found.
 */
#include "qalo-invoice/issue/credit_refusals.h"

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/home/home_ledger.h"
#include "qalo-invoice/issue/lines_invoice.h"
#include "qalo-invoice/issue/render_issued.h"
#include "qalo-invoice/page/line_pages.h"
#include "qalo-invoice/page/record_fit.h"

namespace qalo::invoice_tool {

std::string credited_problem(const credited_invoice& credited, const std::string& invoice, const std::string& date) {
  if (!credited.in_ledger) return invoice + not_in_ledger(credited.cut_off);
  // An entry in the ledger without an issued invoice counts as void; past this line the optional
  // holds a value and may be dereferenced.
  if (!credited.invoice) return invoice + "void, so there is nothing to credit";
  const issued_invoice& billed = *credited.invoice;
  if (billed.is_credit_note()) return invoice + "a credit note, not an invoice";
  const std::string& issued = billed.record.issue_date;
  if (!check_iso_date("", issued).empty()) {
    return invoice + "its issue date " + quoted_value(issued) + " is not a date YYYY-MM-DD, which a credit note names";
  }
  // Text order is date order for YYYY-MM-DD, which the check above makes sure of for the issue
  // date; the same day passes.
  if (date < issued) return invoice + date + " is before its issue date " + issued;
  return "";
}

std::string page_refusal(const seller_profile& profile, const issued_invoice& entry, const einvoice_plan& plan,
                         std::uint64_t number) {
  std::string refusal = fit_problem(profile, shown_record(entry), amounts_of(entry));
  if (refusal.empty()) {
    result<invoice_view> view = entry_view(entry, profile.date_format);
    refusal = !view.ok() ? view.error() : make_page_tokens(view.value()).error();
  }
  // Its buyer's address comes from the invoice alone.
  if (refusal.empty() && plan.syntax == einvoice_syntax::peppol && entry.buyer_endpoint.empty()) {
    refusal = "e-invoice peppol: invoice " + std::to_string(number) +
              " names no electronic address of its buyer for its credit note to take: give another --einvoice";
  }
  if (refusal.empty()) refusal = einvoice_problem(entry.record, entry, plan, entry.buyer_country);
  return refusal;
}

}  // namespace qalo::invoice_tool
