#pragma once
#include <string>
#include <vector>

#include "einvoice/document.h"

// Documents for the tests.
namespace qalo::invoice_tool::einvoice::testing {

// A plain valid document: one line of quantity 1 at £100.00 at 20 %, IBAN
// payment, two-line addresses, the payment reference the number.
document plain_document();

// A line with its discount amount and net computed from quantity x price,
// each rounded to the nearest penny, a half penny up.
invoice_line line_of(const std::string& name, const std::string& quantity, const std::string& unit_code,
                     const std::string& price, const std::string& discount, vat_category category,
                     const std::string& rate);

// `d` with `lines` and their breakdown and totals (sums_of()).
document with_lines(document d, std::vector<invoice_line> lines, const std::string& exemption_reason);

// A joiner's week: 3 DAY of labour at 220.00, 14 MTR of oak skirting at
// 12.40, screws 1 at 8.99 less 5 %, materials 1 C62 at 46.25, all at 20 %,
// and a child's car seat 1 at 89.99 at 5 %.
document joiners_week();

// A text of `length` characters (UTF-8) made of "&", quotes, "<", ">" and
// non-ASCII letters, starting with `seed` so that fields differ.
std::string hostile_text(const std::string& seed, std::size_t length);

struct named_document {
  std::string name;  // usable in a file name
  document doc;
};

// The table that goes through the standard's rules: single lines at rates
// 20, 5 and 17.5; amounts from 0.01 to 9999999.99; hostile and
// 200-character texts in every text field; one, two and three (four for
// the seller) address lines, and a given town and postcode; IBAN and
// sort-code payment; many lines: two at two rates, the joiner's week,
// categories S, Z and E, discounts (up to 100 %), tax point date,
// references and note, 500 lines.
std::vector<named_document> validation_table();

// `invoice` credited whole: a credit note numbered `number`, issued on
// `issue_date`, of the same lines, naming that invoice and `reason`; its
// payment only the terms, a refund within 14 days.
document credit_note_of(const document& invoice, const std::string& number, const std::string& issue_date,
                        const std::string& reason);

// The credit notes that go through the standard's rules, each of one
// invoice: the whole of a one-line invoice, part of the joiner's week at
// two rates, Z and E lines with the exemption reason, discounted lines,
// the whole joiner's week with a tax point date, references and a note,
// hostile 200-character texts in the reason and the invoice's number.
std::vector<named_document> credit_note_table();

// A credit note of the plain document and of a second invoice, 16675,
// which CII cannot name both of.
document credit_note_of_two_invoices();

// `d` as a Peppol document wants it: the seller's electronic address its
// VAT number (scheme 9932), the buyer's the GLN 5060012349998 (scheme
// 0088), and, when it has neither reference, the buyer reference "CC-4410".
document peppol_of(document d);

// The invoices that go through the Peppol rules: one line and many, S, Z
// and E lines, IBAN and sort-code payment, GLN and VAT-number addresses
// (the VAT number with and without its prefix), a buyer reference only and
// an order reference only, hostile texts.
std::vector<named_document> peppol_table();

// The credit notes that go through the Peppol rules: the credit note table
// in Peppol form (one with both a reason and a note), and one of two
// invoices.
std::vector<named_document> peppol_credit_note_table();

}  // namespace qalo::invoice_tool::einvoice::testing
