#pragma once
#include <string>

#include "einvoice/document.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool::einvoice {

// `doc` as a UN/CEFACT Cross Industry Invoice (D16B) of the EN 16931
// profile (guideline "urn:cen.eu:en16931:2017"): invoice 380, one line of
// quantity 1 (unit C62), one VAT breakdown of category S, the totals, and a
// credit transfer: code 58 (SEPA) to the IBAN when there is one, otherwise
// code 30 to the UK account given as the sort code followed by the account
// number, 14 digits, as the account identifier. The whole document, UTF-8;
// fails with check_document()'s reason or the writer's.
result<std::string> to_cii(const document& doc);

// The same content as an OASIS UBL 2.1 Invoice.
result<std::string> to_ubl(const document& doc);

// The payment means code and account identifier that both syntaxes write.
struct payment_means {
  std::string code;        // "58" or "30"
  std::string account_id;  // the IBAN, or sort code + account number
};
payment_means payment_means_of(const payment_account& account);

}  // namespace qalo::invoice_tool::einvoice
