#pragma once
#include <string>
#include <vector>

#include "einvoice/document.h"

// Documents for the tests.
namespace qalo::invoice_tool::einvoice::testing {

// A plain valid document: 20 %, £100.00 net, IBAN payment, two-line
// addresses.
document plain_document();

// A text of `length` characters (UTF-8) made of "&", quotes, "<", ">" and
// non-ASCII letters, starting with `seed` so that fields differ.
std::string hostile_text(const std::string& seed, std::size_t length);

struct named_document {
  std::string name;  // usable in a file name
  document doc;
};

// The table that goes through the standard's rules: rates 20, 5 and 17.5;
// amounts from 0.01 to 9999999.99; hostile and 200-character texts in every
// text field; one, two and three (four for the seller) address lines;
// IBAN and sort-code payment.
std::vector<named_document> validation_table();

}  // namespace qalo::invoice_tool::einvoice::testing
