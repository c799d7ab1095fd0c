#pragma once
#include <string>
#include <vector>

#include "einvoice/validator_run.h"

namespace qalo::invoice_tool::testing {

// A test that runs the Peppol BIS Billing 3.0 validation artifacts'
// `validate` script (the UBL schema, the EN 16931 rules and the Peppol
// rules). The artifacts are found through QALO_PEPPOL_DIR, else the build's
// default; the test is skipped when they are absent.
class peppol_run : public validator_run {
 protected:
  peppol_run();

  // Runs validate once on all of `ubl_files`, failing on any fatal rule and
  // on any warning, as validator_run::expect_valid() says.
  void expect_all_valid(const std::vector<std::string>& ubl_files);
};

}  // namespace qalo::invoice_tool::testing
