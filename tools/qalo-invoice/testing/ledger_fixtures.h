#pragma once
#include <cstdint>
#include <string>

#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/payments.h"

// Ledger entries and payments events for tests that write a ledger's or a
// payments file's lines themselves, credit notes among them.
namespace qalo::invoice_tool::testing {

// An issued entry of the one-line form, of concept "Boiler repair".
issued_invoice issued_entry(std::uint64_t number, const std::string& issued, const std::string& due,
                          const std::string& client_ref, double subtotal, double vat);

// A credit note `number` to `client_ref`, issued and due on 2027-06-10, of
// invoice `of` (issued on `of_date`), crediting `subtotal` and `vat`: its
// amounts are their negatives.
issued_invoice credit_entry(std::uint64_t number, const std::string& client_ref, std::uint64_t of,
                          const std::string& of_date, double subtotal, double vat);

// A payment `id` of `invoice` on `date` of `pence`, with reference `ref`.
payment_event payment_of(std::uint64_t id, std::uint64_t invoice, const std::string& date, std::int64_t pence,
                         const std::string& ref = "");

// A reversal `id` of payment `of` of `invoice` on `date`.
payment_event reversal_of(std::uint64_t id, std::uint64_t of, std::uint64_t invoice, const std::string& date);

}  // namespace qalo::invoice_tool::testing
