#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qalo-invoice/home/home_check.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/number_set.h"

// What `check` weighs of a home's credit notes: each one against the
// numbers the ledger holds, and those of one invoice together against its
// total.
namespace qalo::invoice_tool {

// Adds to `faults` those of the credit note `entry` itself, against the
// numbers the ledger holds: `issued` (credit notes and damaged lines'
// numbers among them), `voided` and `credit_notes`. A credit_note fault for
// amounts that are not negative ("invoice N: a credit note whose amounts
// are not negative: net 100.00 and VAT 20.00"), else a lines_disagree one
// when its lines disagree with them (lines_disagreement()); and a
// credit_note fault when it credits itself ("invoice N: credits itself"), a
// later number ("invoice N: credits invoice M, a later number"), or an
// earlier one that is a credit note, void or in no ledger line ("invoice N:
// credits invoice M, which is a credit note", "..., which is void", "...,
// which is in no ledger line"). A credits word that is no number is a word
// problem of its own, and not told again.
void check_credit_note(const issued_invoice& entry, const number_set& issued, const number_set& voided,
                       const number_set& credit_notes, std::vector<fault>& faults);

// What the credit notes of one invoice credit, positive, and their numbers
// in ledger order.
struct credits_of_invoice {
  std::int64_t pence = 0;
  std::vector<std::uint64_t> notes;
};

// "invoice 16671: 480.00 credited by credit notes 16675, 16676 is more than
// its total 360.00" ("by credit note 16675" for one), or "" when `credits`
// of invoice `number` are no more than its `total` (pence).
std::string over_credit_text(std::uint64_t number, std::int64_t total, const credits_of_invoice& credits);

}  // namespace qalo::invoice_tool
