/*
 * Ties the shared validator run to the Peppol artifacts' directory and makes warnings count as
 * failures.
 */
#include "einvoice/peppol_run.h"

namespace qalo::invoice_tool::testing {

peppol_run::peppol_run() : validator_run("QALO_PEPPOL_DIR", QALO_PEPPOL_DEFAULT_DIR, "Peppol") {}

void peppol_run::expect_all_valid(const std::vector<std::string>& ubl_files) {
  expect_valid(ubl_files, "Peppol", warnings::fail);
}

}  // namespace qalo::invoice_tool::testing
