/*
 * Fills in ledger entries and payments events in memory; nothing here writes a file. A credit note
 * is built as an issued entry with negated amounts plus the credit fields, so a change to
 * issued_entry() reaches credit notes too.
 */
#include "ledger_fixtures.h"

namespace qalo::invoice_tool::testing {

issued_invoice issued_entry(std::uint64_t number, const std::string& issued, const std::string& due,
                          const std::string& client_ref, double subtotal, double vat) {
  issued_invoice entry;
  entry.record.id = number;
  entry.record.issue_date = issued;
  entry.record.due_date = due;
  entry.record.client_ref = client_ref;
  entry.record.concept = "Boiler repair";
  entry.record.subtotal = subtotal;
  entry.record.total_vat = vat;
  entry.record.closed = true;
  entry.file_tag = "";
  return entry;
}

issued_invoice credit_entry(std::uint64_t number, const std::string& client_ref, std::uint64_t of,
                          const std::string& of_date, double subtotal, double vat) {
  // Callers pass positive amounts: 50 and 10 are kept as -50 and -10. The due date equals the
  // issue date.
  issued_invoice entry = issued_entry(number, "2027-06-10", "2027-06-10", client_ref, -subtotal, -vat);
  entry.record.concept = "Credit";
  entry.credit.number = of;
  entry.credit.date = of_date;
  entry.credit.reason = "Wrong boiler";
  return entry;
}

payment_event payment_of(std::uint64_t id, std::uint64_t invoice, const std::string& date, std::int64_t pence,
                         const std::string& ref) {
  payment_event paid;
  paid.id = id;
  paid.invoice = invoice;
  paid.date = date;
  paid.pence = pence;
  paid.ref = ref;
  return paid;
}

payment_event reversal_of(std::uint64_t id, std::uint64_t of, std::uint64_t invoice, const std::string& date) {
  payment_event reversal;
  // The kind has to be set here, while payment_of() relies on the default one. A reversal names
  // both the payment and its invoice, and carries no amount of its own.
  reversal.what = payment_event::kind::reversal;
  reversal.id = id;
  reversal.of = of;
  reversal.invoice = invoice;
  reversal.date = date;
  return reversal;
}

}  // namespace qalo::invoice_tool::testing
