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

}  // namespace qalo::invoice_tool::einvoice
