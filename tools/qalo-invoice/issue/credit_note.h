#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qalo-invoice/home/store.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/input/invoice_lines.h"
#include "qalo-invoice/input/vat_by_rate.h"
#include "qalo-invoice/io/result.h"

// Credit notes: what is left of an invoice to credit, the lines a credit
// note takes of it, and its ledger entry (see docs/credit-notes.md).
namespace qalo::invoice_tool {

// What the ledger holds of one invoice number: its issued entry, if any
// (the first, as every reader of the ledger takes it), whether only void
// entries hold the number, and the credit notes that credit it, in order.
struct credited_invoice {
  bool in_ledger = false;
  bool is_void = false;
  std::string cut_off;  // when no entry holds the number, cut_off_naming() of it
  std::optional<issued_invoice> invoice;
  std::vector<issued_invoice> credit_notes;
};

// Reads the ledger of `store` (read_entries()) a line at a time for invoice
// `number`. Fails with the reason when it cannot be read.
result<credited_invoice> read_credited(const home_store& store, std::uint64_t number);

// What a new credit note takes: its lines, and its VAT at the rates it
// takes the last of, where that is not the rate of its net at them.
struct credit_taken {
  std::vector<invoice_line> lines;
  vat_by_rate vat_left;
};

// What a new credit note of `credited.invoice` (an issued invoice, not a
// credit note) takes. A line given is matched to the invoice's lines of
// the same description and VAT (category and rate; lines alike are taken
// as one) and gets their VAT, an exempt one's reason included. Without
// `given` lines, all that is left: each invoice line no credit note took
// any of, as it is; of one partly credited, what is left of it (the same
// line at the quantity left when that prices to exactly what is left of its
// net, else one of quantity 1 at that net). Its VAT is per rate the rate of
// its net there, rounded, except at a rate it takes the last of (nothing of
// the invoice's net at that rate is left after it): there it is what the
// earlier credit notes left of the invoice's VAT at that rate, so that the
// credit notes together take back exactly the VAT charged. Refused, each
// told in one line "invoice N: ...":
//   "its lines cannot be read: ..." (or a credit note's, naming it);
//   "its lines come to net 400.00 and VAT 80.00, but its ledger line holds
//   net 300.00 and VAT 60.00, so it cannot be credited" (lines_disagreement());
//   "what its credit note 16675 took cannot be told: its lines credit ...",
//   an earlier credit note's lines_disagreement();
//   "its VAT 0.10 is not a rate of its subtotal 1234.56, so its line cannot
//   be credited" (an invoice of the one-line form of old whose VAT was given
//   as an amount);
//   "credited in full already";
//   "no line 'Travel' at 20% VAT" ("no zero-rated line 'Books'", "no exempt
//   line 'Exam fees'");
//   "line 2 'Travel': 40.00 is more than the 25.00 left of it", the net
//   credited of the invoice's line (the first of those alike) against what
//   earlier credit notes left of its net;
//   "its credit notes took 0.01 more VAT at 20% than it charged, so the
//   rest of it at that rate cannot be credited" (VAT rounded up on many
//   small credits);
//   "the VAT left of it is 0.00, which a credit note cannot carry", a
//   credit note whose VAT, all of it what was left, comes to nothing;
//   "total 130.00 is more than the 120.00 left of it", the credit note's
//   total with VAT against the invoice's less those of earlier credit
//   notes;
// and "credit note not issued: REASON" when the lines cannot be priced
// (price_invoice()), e.g. a VAT of 0.00.
result<credit_taken> credit_lines(const credited_invoice& credited, const std::vector<invoice_line>& given);

// The entry of a credit note of `invoice` taking `taken`, not yet numbered:
// the record issued and due on `date` (nothing is due; the record needs a
// date), the invoice's client and address lines and file tag, the concept
// "Credit note for invoice N", and the negatives of the lines' net and VAT
// (vat_left given); what a credit note credits (the number, the invoice's
// issue date, the reason, vat_left when it has any), its lines, and the
// invoice's buyer_country, client, buyer_ref, order_ref, town, postcode and
// buyer_endpoint. The fields entry_for() sets are not among them.
issued_invoice credit_note_entry(const issued_invoice& invoice, const credit_taken& taken, const std::string& date,
                               const std::string& reason);

}  // namespace qalo::invoice_tool
