/*
 * Points the shared validator run at the EN 16931 artifacts and hands it the two syntaxes' files
 * in separate runs, CII first.
 */
#include "einvoice/en16931_run.h"

namespace qalo::invoice_tool::testing {

en16931_run::en16931_run() : validator_run("QALO_EN16931_DIR", QALO_EN16931_DEFAULT_DIR, "EN 16931") {}

void en16931_run::expect_all_valid(const std::vector<std::string>& cii_files,
                                   const std::vector<std::string>& ubl_files, warnings on_warning) {
  expect_valid(cii_files, "CII", on_warning);
  expect_valid(ubl_files, "UBL", on_warning);
}

}  // namespace qalo::invoice_tool::testing
