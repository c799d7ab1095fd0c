#pragma once
#include <map>
#include <string>

#include "einvoice/document.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/io/result.h"
#include "qalo-invoice/seller/profile.h"

// What a Peppol e-invoice needs beyond an EN 16931 one, and the refusals,
// told before a number is given out, of an invoice that lacks it.
namespace qalo::invoice_tool {

// The seller's electronic address: the profile's peppol_scheme and
// peppol_id, or, both empty, scheme 9932 with its VAT number
// (uk_vat_address()). Fails with "e-invoice peppol: REASON: set
// it with 'qalo-invoice profile set KEY ...'" when the profile has neither
// those nor a VAT number, only one of the two keys, or under scheme 0088 an
// id that is not a GLN.
result<electronic_address> seller_endpoint(const seller_profile& profile);

// Why `entry` cannot have a Peppol e-invoice for what the invoice itself
// lacks, or "": in this order, its lines (an invoice of one amount carries
// no reference), the buyer's electronic address (the refusal names the
// client's key when it names a client), a buyer reference or an order
// reference. Each "e-invoice peppol: WHAT: HOW TO GIVE IT".
std::string peppol_invoice_problem(const issued_invoice& entry);

// Gives `doc` the seller's (seller_endpoint()) and the buyer's (the entry's
// buyer_endpoint tag) electronic addresses; "" or why it cannot.
std::string add_peppol_parties(einvoice::document& doc, const issued_invoice& entry, const seller_profile& profile);

}  // namespace qalo::invoice_tool
