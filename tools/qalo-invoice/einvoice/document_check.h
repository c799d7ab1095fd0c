#pragma once
#include <string>

#include "einvoice/document.h"

namespace qalo::invoice_tool::einvoice {

// "" when `doc` can be written as an e-invoice; otherwise one line naming
// the first field that cannot, e.g. "seller legal name: is empty" or
// "line 2 net amount: 10.00 is not 3 x 3.50 rounded to the penny". Checks:
// the required texts are present; every text is UTF-8 without characters
// that XML 1.0 cannot carry (control characters other than tab, line feed
// and carriage return); dates (check_due_date, and the tax point date when
// given); country codes of two capital letters; the currency is "GBP"; the
// address line counts; at least one line, each with its item name, a
// quantity above zero, a unit code of 1 to 3 capital letters or digits, a
// unit price, a discount percentage above 0 and at most 100 when given, and
// amounts not negative that agree: the net (plus the discount) is quantity
// x price to the penny, the discount amount is the percentage of that
// gross to the penny; a VAT rate above zero for S and none for Z and E; the
// VAT breakdown has exactly one entry for each category and rate of the
// lines and none other, its taxable amount the sum of those lines' nets,
// its VAT the rate of it to the penny (0 for Z and E; a credit note's S entry
// whose VAT is given, vat_given, less than 1.00 from that, as the standard
// allows), an exemption reason for E and only for E; the totals are the sums the document type says;
// an IBAN or both a sort code (6 digits) and an account number (8 digits).
// A credit note has no due date, names at least one preceding invoice
// (each number once, each issue date a calendar date not after its own),
// gives its reason, and as document says, its payment holds only terms;
// an invoice names no preceding invoice and gives no reason.
// A party's electronic address, when given, has both its scheme, one of
// the Electronic Address Scheme list (is_address_scheme()), and its id,
// which for scheme 0088 is a GLN (is_gln()).
// Every rounding to the penny is to the nearest, a tie either way.
std::string check_document(const document& doc);

// check_document(), then what a Peppol BIS Billing 3.0 document needs
// beyond it: the seller's and the buyer's electronic addresses, and a
// buyer reference or an order reference (or both), e.g. "buyer electronic
// address: a Peppol document needs one, and there is none".
std::string check_peppol_document(const document& doc);

}  // namespace qalo::invoice_tool::einvoice
