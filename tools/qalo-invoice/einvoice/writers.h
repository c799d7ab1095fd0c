#pragma once
#include <string>

#include "einvoice/document.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool::einvoice {

// `doc` as a UN/CEFACT Cross Industry Invoice (D16B) of the EN 16931
// profile (guideline "urn:cen.eu:en16931:2017"): invoice 380, its lines
// numbered 1..n (a discount as a line allowance of reason code 95), the
// VAT breakdown and the totals as given, the references and note when
// given, and a credit transfer to the seller's account, paid with the
// payment reference (payment_means_of()). A credit note is type 381: its
// reason as the first note, no payment means and no due date, and the
// invoice it credits (its number and issue date) in the header
// settlement; the schema holds one, so a credit note of two or more
// invoices fails. The parties' electronic addresses, when given, are
// their URIUniversalCommunication. The whole document, UTF-8; fails with check_document()'s
// reason or the writer's.
result<std::string> to_cii(const document& doc);

// Which UBL document to_ubl() writes: the plain EN 16931 one, or the
// Peppol BIS Billing 3.0 one, which a Peppol access point takes.
enum class ubl_flavour { en16931, peppol };

// The same content as an OASIS UBL 2.1 Invoice, or for a credit note a
// CreditNote (its own type code, line and quantity names, no due date,
// its tax point date before the type code), naming every invoice it
// credits as a billing reference. The parties' electronic addresses are
// written when given, as cbc:EndpointID with its schemeID. The Peppol
// flavour is checked by check_peppol_document() instead and differs only
// in: the Peppol customization id (BT-24), the Peppol billing profile id
// (BT-23), and a credit note's reason and note joined, reason first, by a
// line feed into one note, as Peppol allows one.
result<std::string> to_ubl(const document& doc, ubl_flavour flavour = ubl_flavour::en16931);

// The payment means code and account identifier that both syntaxes write:
// code 58 (SEPA credit transfer) for euro to an IBAN, otherwise code 30
// (credit transfer); the account is the IBAN, or without one the sort code
// followed by the account number, 14 digits.
struct payment_means {
  std::string code;        // "58" or "30"
  std::string account_id;  // the IBAN, or sort code + account number
};
payment_means payment_means_of(const payment_account& account, const std::string& currency);

}  // namespace qalo::invoice_tool::einvoice
