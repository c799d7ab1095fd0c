#pragma once
#include <cstdint>
#include <string>

#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/issue/credit_note.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/seller/profile.h"

// Why a credit note is refused before it is numbered.
namespace qalo::invoice_tool {

// Why the invoice `credited` (`invoice` being "invoice N: ") cannot be
// credited on `date`, as read under the lock, or "": it is not in the
// ledger, void, a credit note, has an issue date that is no date
// YYYY-MM-DD, or was issued after `date`. Each reason follows `invoice`.
std::string credited_problem(const credited_invoice& credited, const std::string& invoice, const std::string& date);

// What credit note `entry` of invoice `number` would be refused for by its
// page (its texts too long, a token it cannot fill) or its e-invoice of
// `plan` (Peppol without the buyer's electronic address, which comes from
// the invoice alone, or what einvoice_problem() refuses), or "".
std::string page_refusal(const seller_profile& profile, const issued_invoice& entry, const einvoice_plan& plan,
                         std::uint64_t number);

}  // namespace qalo::invoice_tool
