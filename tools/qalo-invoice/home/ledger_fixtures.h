#pragma once
#include <cstdint>
#include <string>

#include "qalo-invoice/home/ledger.h"

// Ledger entries for tests that write a ledger's lines themselves, credit
// notes among them.
namespace qalo::invoice_tool::testing {

// An issued entry of the one-line form, of concept "Boiler repair".
ledger_entry issued_entry(std::uint64_t number, const std::string& issued, const std::string& due,
                          const std::string& client_ref, double subtotal, double vat);

// A credit note `number` to `client_ref`, issued and due on 2027-06-10, of
// invoice `of` (issued on `of_date`), crediting `subtotal` and `vat`: its
// amounts are their negatives.
ledger_entry credit_entry(std::uint64_t number, const std::string& client_ref, std::uint64_t of,
                          const std::string& of_date, double subtotal, double vat);

}  // namespace qalo::invoice_tool::testing
