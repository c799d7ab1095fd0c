/*
 * Words a credit note from the tags of its ledger entry, so its page and its e-invoice take their
 * terms from one source.
 */
#include "qalo-invoice/issue/credit_texts.h"

#include "qalo-invoice/seller/profile_dates.h"

namespace qalo::invoice_tool {

std::string credits_text(const ledger_entry& entry, std::string_view date_format) {
  return "Credits invoice " + entry.tag(tags::credits) + " of " + shown_date(date_format, entry.tag(tags::credits_date)) + ": " +
         entry.tag(tags::credit_reason);
}

std::string credit_terms(const ledger_entry& entry) {
  return "Nothing to pay: set against invoice " + entry.tag(tags::credits) + ", or refunded where it is paid already";
}

std::optional<credit_page> credit_page_of(const ledger_entry& entry) {
  // An ordinary invoice stops here, so no terms are made from a credits tag it lacks.
  if (!entry.is_credit_note()) return std::nullopt;
  return credit_page{credit_terms(entry)};
}

}  // namespace qalo::invoice_tool
