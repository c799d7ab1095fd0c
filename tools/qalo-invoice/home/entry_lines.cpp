/*
 * Turns one ledger entry into whole pence, priced lines and credit-note VAT, and compares them.
 * Stored text goes through the input readers, and a failure to read it comes back with the invoice
 * number in front. The comparison builds on the other three functions and gives an empty text
 * whenever it cannot be made.
 */
#include "qalo-invoice/home/entry_lines.h"

#include <cmath>

#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/input/line_totals.h"
#include "qalo-invoice/input/lines_text.h"

namespace qalo::invoice_tool {

invoice_amounts entry_amounts(const issued_invoice& entry) {
  invoice_amounts amounts;
  // Rounding matters because a product can land just under the whole pence: as a double, 1.15 *
  // 100 is 114.99..., which truncation would make 114.
  amounts.subtotal_pence = std::llround(entry.record.subtotal * 100);
  amounts.vat_pence = std::llround(entry.record.total_vat * 100);
  amounts.rate_basis_points = entry.vat_rate;
  return amounts;
}

result<std::vector<invoice_line>> lines_of(const issued_invoice& entry) {
  if (entry.lines.empty()) return std::vector<invoice_line>{one_line(entry.record.concept, entry_amounts(entry))};
  result<std::vector<invoice_line>> lines = read_lines_text(entry.lines);
  if (!lines.ok()) return failed{"invoice " + std::to_string(entry.record.id) + ": " + lines.error()};
  return lines;
}

std::string lines_disagreement(const issued_invoice& entry) {
  if (entry.lines.empty()) return "";
  result<std::vector<invoice_line>> lines = lines_of(entry);
  if (!lines.ok()) return "";
  priced_result priced = price_invoice(lines.value());
  if (!priced.problems.empty()) return "";
  // A credit note that took the last of a rate holds the VAT left there.
  result<vat_by_rate> left = vat_left_of(entry);
  // Must run before the sums are compared, as they are read from priced.invoice; the ok() test
  // first keeps value() from a failed result.
  if (!left.ok() || !give_vat(priced.invoice, left.value())) return "";
  const invoice_amounts held = entry_amounts(entry);
  // A credit note's ledger line holds the negatives of what it credits.
  const std::int64_t sign = entry.is_credit_note() ? -1 : 1;
  const priced_invoice& sums = priced.invoice;
  // Lines of net 40000 pence agree with a credit note's held -40000, since -1 * 40000 equals it.
  if (sign * sums.net_pence == held.subtotal_pence && sign * sums.vat_pence == held.vat_pence) return "";
  return std::string(entry.is_credit_note() ? "its lines credit" : "its lines come to") + " net " +
         pence_text(sums.net_pence) + " and VAT " + pence_text(sums.vat_pence) + ", but its ledger line holds net " +
         pence_text(held.subtotal_pence) + " and VAT " + pence_text(held.vat_pence);
}

result<vat_by_rate> vat_left_of(const issued_invoice& entry) {
  // This counts as success, so entries without vat_left still go on to give_vat().
  if (entry.credit.vat_left.empty()) return vat_by_rate{};
  result<vat_by_rate> amounts = read_vat_by_rate(entry.credit.vat_left);
  if (!amounts.ok()) return failed{"invoice " + std::to_string(entry.record.id) + ": vat_left: " + amounts.error()};
  return amounts;
}

}  // namespace qalo::invoice_tool
