#include "einvoice/writers.h"

namespace qalo::invoice_tool::einvoice {

payment_means payment_means_of(const payment_account& account, const std::string& currency) {
  // Code 58 is a SEPA credit transfer: euro to an IBAN. Pounds go by plain
  // credit transfer, code 30, whether to an IBAN or to a UK account.
  std::string code = currency == "EUR" && !account.iban.empty() ? "58" : "30";
  if (!account.means_code.empty()) code = account.means_code;
  if (!account.iban.empty()) return {code, account.iban};
  return {code, account.sort_code + account.account_number};
}

}  // namespace qalo::invoice_tool::einvoice
