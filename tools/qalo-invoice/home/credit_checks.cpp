/*
 * Weighs credit notes in two ways that share no state: one note by itself and against the ledger's
 * number sets, and the sum credited to one invoice against its total. The sets must cover the
 * whole ledger before the first note is checked, since a number missing from them reads as "in no
 * ledger line". Problems come back as text or appended faults, and the ledger is left as it is.
 */
#include "qalo-invoice/home/credit_checks.h"

#include <optional>

#include "qalo-invoice/home/accounts.h"
#include "qalo-invoice/home/entry_lines.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {

void check_credit_note(const issued_invoice& entry, const number_set& issued, const number_set& voided,
                       const number_set& credit_notes, std::vector<fault>& faults) {
  const std::uint64_t number = entry.record.id;
  const std::string invoice_text = "invoice " + std::to_string(number) + ": ";
  const invoice_amounts held = entry_amounts(entry);
  // Zero passes, but one positive amount is enough: net -100.00 with VAT 20.00 is a fault. The
  // lines are compared only when both signs are right.
  if (held.subtotal_pence > 0 || held.vat_pence > 0) {
    faults.push_back({fault_kind::credit_note,
                      invoice_text + "a credit note whose amounts are not negative: net " +
                          pence_text(held.subtotal_pence) + " and VAT " + pence_text(held.vat_pence),
                      number});
  } else if (std::string why = lines_disagreement(entry); !why.empty()) {
    faults.push_back({fault_kind::lines_disagree, invoice_text + why, number});
  }
  // A credits word that is no number is a word problem of its own.
  const std::optional<std::uint64_t> of = credited_invoice(entry);
  if (!of) return;
  const std::string credits = "credits invoice " + std::to_string(*of);
  std::string problem;
  // The order matters: `issued` holds credit notes too, so the more exact reason has to be tried
  // first.
  if (*of == number) {
    problem = "credits itself";
  } else if (*of > number) {
    problem = credits + ", a later number";
  } else if (credit_notes.contains(*of)) {
    problem = credits + ", which is a credit note";
  } else if (!issued.contains(*of)) {
    problem = credits + (voided.contains(*of) ? ", which is void" : ", which is in no ledger line");
  }
  if (!problem.empty()) faults.push_back({fault_kind::credit_note, invoice_text + problem, number});
}

std::string over_credit_text(std::uint64_t number, std::int64_t total, const credits_of_invoice& credits) {
  // Equal is allowed: for a total of 36000, credits of 36000 give "" and 48000 give the text.
  if (credits.pence <= total) return "";
  std::string notes;
  for (std::uint64_t note : credits.notes) notes += (notes.empty() ? "" : ", ") + std::to_string(note);
  return "invoice " + std::to_string(number) + ": " + pence_text(credits.pence) + " credited by credit note" +
         (credits.notes.size() == 1 ? " " : "s ") + notes + " is more than its total " + pence_text(total);
}

}  // namespace qalo::invoice_tool
