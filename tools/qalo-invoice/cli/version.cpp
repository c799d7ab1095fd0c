/*
 * Builds the --version text in one expression, starting from a std::string because + cannot join
 * QALO_INVOICE_VERSION and the literals as bare character arrays.
 */
#include "qalo-invoice/cli/version.h"

namespace qalo::invoice_tool {

// The build gives the project's version.
std::string version_text() {
  return std::string("qalo-invoice ") + QALO_INVOICE_VERSION +
         "\n"
         "Copyright (C) 2026 The qalo-invoice authors.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace qalo::invoice_tool
