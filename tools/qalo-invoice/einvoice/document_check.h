#pragma once
#include <string>

#include "einvoice/document.h"

namespace qalo::invoice_tool::einvoice {

// "" when `doc` can be written as an e-invoice; otherwise one line naming
// the first field that cannot, e.g. "seller legal name: is empty". Checks:
// the required texts are present; every text is UTF-8 without characters
// that XML 1.0 cannot carry (control characters other than tab, line feed
// and carriage return); dates (check_due_date); country codes of two
// capital letters; the currency is "GBP"; the rate is a plain decimal
// above zero; amounts are not negative and the total is net plus VAT; the
// address line counts; an IBAN or both a sort code (6 digits) and an
// account number (8 digits).
std::string check_document(const document& doc);

}  // namespace qalo::invoice_tool::einvoice
