#include "einvoice/writers.h"

namespace qalo::invoice_tool::einvoice {

payment_means payment_means_of(const payment_account& account) {
  // Code 58 is a SEPA credit transfer, always to an IBAN; a UK account
  // without one is paid by plain credit transfer, code 30.
  if (!account.iban.empty()) return {"58", account.iban};
  return {"30", account.sort_code + account.account_number};
}

}  // namespace qalo::invoice_tool::einvoice
