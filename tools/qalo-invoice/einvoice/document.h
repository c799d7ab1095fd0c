#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qalo::invoice_tool::einvoice {

// The content of one e-invoice: a single line at a standard VAT rate, in
// pounds sterling. Texts are UTF-8; amounts are whole pence, so that every
// figure is written exactly; dates are ISO "YYYY-MM-DD".
//
// Address lines go in order; when there are two or more, the last one is
// taken as the town (the UK habit of a postal town above the postcode), the
// ones before it as street lines.
struct party_address {
  std::vector<std::string> lines;  // seller: 1 to 4, buyer: 1 to 3
  std::string postcode;            // may be empty
  std::string country_code;        // ISO 3166-1 alpha-2, e.g. "GB"
};

struct seller_party {
  std::string trading_name;  // may be empty
  std::string legal_name;
  party_address address;
  std::string vat_number;      // with its country prefix, e.g. "GB123456789"
  std::string company_number;  // may be empty
  std::string email;           // may be empty
  std::string phone;           // may be empty
};

struct buyer_party {
  std::string name;
  party_address address;
};

// How the buyer pays: a credit transfer either to an IBAN or, when no IBAN
// is given, to a UK sort code and account number.
struct payment_account {
  std::string account_name;    // may be empty
  std::string iban;            // e.g. "GB29NWBK60161331926819"
  std::string bic;             // may be empty
  std::string sort_code;       // six digits, e.g. "601613"; used without an IBAN
  std::string account_number;  // eight digits; used without an IBAN
  std::string terms;           // payment terms text, may be empty
};

struct document {
  std::string number;      // the invoice number
  std::string issue_date;  // "YYYY-MM-DD"
  std::string due_date;    // "YYYY-MM-DD", not before issue_date
  std::string currency = "GBP";
  seller_party seller;
  buyer_party buyer;
  std::string item_name;       // the concept of the single line
  std::int64_t net_pence = 0;  // the line's net amount, also the subtotal
  std::string vat_rate;        // exact decimal text, e.g. "20" or "17.5"
  std::int64_t vat_pence = 0;
  std::int64_t total_pence = 0;  // net_pence + vat_pence
  payment_account payment;
};

}  // namespace qalo::invoice_tool::einvoice
