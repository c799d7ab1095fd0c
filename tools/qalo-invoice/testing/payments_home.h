#pragma once
#include <string>
#include <vector>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {

// One run of a command that writes the payments file, and what it must do.
struct payment_run {
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;      // without the "qalo-invoice: " of each line
  std::string written;  // the line appended, "" for none
};

// An invoice home with invoice 16671 of 120.00 and 16672 of 12.00, both
// issued on 2026-12-18, whose payments are recorded on 2026-12-20.
class payments_home : public invoice_home {
 protected:
  void SetUp() override;
  std::string payments_path() const { return invoice_dir() + "/payments"; }
  std::string payments() const { return read_file(payments_path()).value_or("<missing>"); }
  // Runs the tool on 2026-12-20 with --home after the command's name.
  run_result run(std::vector<std::string> args) const;
  // Runs each of `runs` in turn, holding it to its status, its output, its
  // messages (each line but "Try ..." told after "qalo-invoice: ") and the
  // line it appends to the payments file; after each, check must find the
  // home consistent.
  void expect_runs(const std::vector<payment_run>& runs) const;
};

}  // namespace qalo::invoice_tool::testing
