#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qalo-invoice/base/address_schemes.h"

namespace qalo::invoice_tool::einvoice {

// The content of one e-invoice, in pounds sterling, as the tool has
// computed it: the writers write every figure as given and compute none.
// Texts are UTF-8; amounts are whole pence, so that every figure is written
// exactly; quantities, prices and rates are exact decimal texts; dates are
// ISO "YYYY-MM-DD".
//
// Address lines go in order. When no town is given and there are two or
// more lines, the last one is taken as the town (the UK habit of a postal
// town above the postcode), the ones before it as street lines; when a
// town is given, every line is a street line.
struct party_address {
  std::vector<std::string> lines;  // seller: 1 to 4 (1 to 3 with a town), buyer: 1 to 3
  std::string postcode;            // may be empty
  std::string country_code;        // ISO 3166-1 alpha-2, e.g. "GB"
  std::string town;                // may be empty
};

// A party's electronic address (BT-34, BT-49), as base/address_schemes.h
// has it for every layer.
using invoice_tool::electronic_address;

struct seller_party {
  std::string trading_name;  // may be empty
  std::string legal_name;
  party_address address;
  std::string vat_number;      // with its country prefix, e.g. "GB123456789"
  std::string company_number;  // may be empty
  std::string email;           // may be empty
  std::string phone;           // may be empty
  electronic_address endpoint;  // may be empty; a Peppol document needs it
};

struct buyer_party {
  std::string name;
  party_address address;
  electronic_address endpoint;  // may be empty; a Peppol document needs it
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
  // The payment means code to write; "" for the one payment_means_of()
  // chooses. An e-invoice written again as it was first written may need
  // another ("58" to an IBAN, as the tool once wrote for pounds).
  std::string means_code;
};

// The VAT category of a line and of a breakdown: S standard rated at a rate
// above zero, Z zero rated, E exempt (the breakdown says why).
enum class vat_category { standard, zero_rated, exempt };

// "S", "Z" or "E".
const char* category_code(vat_category category);

// One invoice line, as the tool has computed it. The gross is quantity x
// unit price; with a discount, the discount amount is that percentage of
// the gross and the net is the gross less the discount, each rounded to the
// penny; without one the discount amount is 0 and the net is the gross
// rounded to the penny.
struct invoice_line {
  std::string item_name;
  std::string quantity = "1";       // above zero, at most 4 decimals, e.g. "14" or "2.5"
  std::string unit_code = "C62";    // UN/ECE Rec 20, e.g. "C62", "HUR", "DAY", "MTR"
  std::string unit_price;           // before the discount and VAT, at most 4 decimals
  std::string discount_percent;     // e.g. "5" or "12.5"; empty for no discount
  std::int64_t discount_pence = 0;  // 0 without a discount
  std::int64_t net_pence = 0;
  vat_category category = vat_category::standard;
  std::string vat_rate;  // S only, e.g. "20" or "17.5"; empty for Z and E
};

// One entry of the VAT breakdown: the lines of one category and rate.
struct vat_subtotal {
  vat_category category = vat_category::standard;
  std::string vat_rate;           // as the lines give it; empty for Z and E
  std::int64_t taxable_pence = 0; // the sum of those lines' nets
  std::int64_t vat_pence = 0;     // taxable x rate, rounded to the penny; 0 for Z and E
  std::string exemption_reason;   // E only, e.g. "Exempt: insurance"
  // A credit note's S entry only: its VAT is given, not the rate of its
  // taxable amount, as the last credit note of an invoice at a rate takes
  // what the earlier ones left of that invoice's VAT there.
  bool vat_given = false;
};

// The document totals. Without document-level allowances, charges or
// prepayments, the amount without VAT is the sum of the line nets and the
// amount due is the amount with VAT.
struct document_totals {
  std::int64_t line_total_pence = 0;     // the sum of the line nets
  std::int64_t tax_exclusive_pence = 0;  // the total without VAT
  std::int64_t vat_pence = 0;            // the sum of the breakdown's VAT
  std::int64_t tax_inclusive_pence = 0;  // without VAT plus VAT
  std::int64_t due_pence = 0;            // the amount due
};

// What the invoice refers to beyond its parties; every one may be empty.
struct invoice_references {
  std::string tax_point_date;   // "YYYY-MM-DD", when it differs from the issue date
  std::string buyer_reference;  // the buyer's own reference, e.g. a cost centre
  std::string order_reference;  // the buyer's purchase order number
  std::string note;             // free text for the whole invoice
};

// What the document is: an invoice (UNTDID 1001 code 380) or a credit
// note (381), which cancels or reduces invoices issued before it. A credit
// note's figures are its own, positive as an invoice's: what it credits.
enum class document_kind { invoice, credit_note };

// "380" or "381".
const char* type_code(document_kind kind);

// An invoice that a credit note credits.
struct preceding_invoice {
  std::string number;      // as that invoice was issued
  std::string issue_date;  // "YYYY-MM-DD", not after the credit note's
};

// A credit note is paid back or set off by the seller, so it names no
// account of the seller's: its payment holds only the terms, which say how
// (required), and it has no due date and no payment reference.
struct document {
  document_kind kind = document_kind::invoice;
  std::string number;      // the invoice's or the credit note's number
  std::string issue_date;  // "YYYY-MM-DD"
  std::string due_date;    // "YYYY-MM-DD", not before issue_date; empty for a credit note
  std::string currency = "GBP";
  invoice_references references;
  seller_party seller;
  buyer_party buyer;
  std::vector<invoice_line> lines;     // 1 or more; numbered 1..n in order
  std::vector<vat_subtotal> vat_breakdown;  // one per category and rate of the lines
  document_totals totals;
  payment_account payment;
  std::string payment_reference;  // what the buyer quotes with the payment; may be empty
  // A credit note only: the invoices it credits (1 or more; CII holds one)
  // and why it is issued.
  std::vector<preceding_invoice> preceding_invoices;
  std::string credit_reason;
};

// An invoice of many lines as the tool has computed them: what a document
// takes from the invoice beyond its number, dates, parties and payment.
struct itemised_invoice {
  std::vector<invoice_line> lines;
  std::string exemption_reason;  // for the breakdown of the E lines; empty without any
  invoice_references references;
  std::string buyer_town;      // empty: the last address line, as party_address says
  std::string buyer_postcode;  // may be empty
  // A credit note's VAT of some S rates, given (vat_subtotal::vat_given):
  // category, rate and VAT of each.
  std::vector<vat_subtotal> given_vat;
};

}  // namespace qalo::invoice_tool::einvoice
