#pragma once
#include <string>
#include <vector>

#include "einvoice/validator_run.h"

namespace qalo::invoice_tool::testing {

// A test that runs the EN 16931 validation artifacts' `validate` script.
// The artifacts are found through QALO_EN16931_DIR, else the build's
// default; the test is skipped when they are absent.
class en16931_run : public validator_run {
 protected:
  en16931_run();

  // Runs validate once on `cii_files` and once on `ubl_files`, each as
  // validator_run::expect_valid() says.
  void expect_all_valid(const std::vector<std::string>& cii_files, const std::vector<std::string>& ubl_files,
                        warnings on_warning = warnings::print);
};

}  // namespace qalo::invoice_tool::testing
