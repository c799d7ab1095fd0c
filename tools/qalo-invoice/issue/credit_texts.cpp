/*
 * Wording about the credited invoice, built from an entry's credit fields; the number goes through
 * credited_number(), so an entry without one gives an empty text there instead of reading an empty
 * optional.
 */
#include "qalo-invoice/issue/credit_texts.h"

#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/seller/profile_dates.h"

namespace qalo::invoice_tool {

std::string credited_number(const issued_invoice& entry) {
  return entry.credit.number ? std::to_string(*entry.credit.number) : std::string();
}

std::string credits_text(const issued_invoice& entry, std::string_view date_format) {
  return "Credits invoice " + credited_number(entry) + " of " + shown_date(date_format, entry.credit.date) + ": " +
         entry.credit.reason;
}

std::string credit_terms(const issued_invoice& entry) {
  return "Nothing to pay: set against invoice " + credited_number(entry) + ", or refunded where it is paid already";
}

std::optional<credit_page> credit_page_of(const issued_invoice& entry) {
  if (!entry.is_credit_note()) return std::nullopt;
  return credit_page{credit_terms(entry)};
}

}  // namespace qalo::invoice_tool
