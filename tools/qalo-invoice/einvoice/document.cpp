/*
 * Maps the enums to the code texts the XML carries; the standard category leaves the switch and
 * shares the final return.
 */
#include "einvoice/document.h"

namespace qalo::invoice_tool::einvoice {

const char* category_code(vat_category category) {
  switch (category) {
    case vat_category::zero_rated: return "Z";
    case vat_category::exempt: return "E";
    case vat_category::standard: break;
  }
  return "S";
}

const char* type_code(document_kind kind) { return kind == document_kind::credit_note ? "381" : "380"; }

}  // namespace qalo::invoice_tool::einvoice
