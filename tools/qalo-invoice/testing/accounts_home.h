#pragma once
#include <cstdint>
#include <string>

#include "home_fixture.h"
#include "ledger_fixtures.h"

namespace qalo::invoice_tool::testing {

// The day the accounts of accounts_home are told on.
inline const std::string accounts_today = "QALO_INVOICE_TODAY=2027-06-30";

// An invoice home whose ledger and payments file are written whole, with
// invoices in each state on 2027-06-30 (days past due in brackets):
//   16671 Smith & Sons 120.00, due 06-30 (0): open
//   16672 Smith & Sons 240.00, due 05-30 (31), 40.00 paid: overdue
//   16673 Brook Farm (client brook) 60.00, due 03-31 (91): overdue
//   16674 Brook Farm Ltd (client brook) 120.00, due 06-29 (1), 60.00
//         credited by 16678: overdue
//   16675 Cafe Nord 120.00, paid in full: paid
//   16676 Smith & Sons 120.00, credited wholly by 16677: credited
//   16677, 16678 credit notes
//   16679 void
//   16680 Old Customer 12.00, issued "1 March" due "30 days" (free
//         text), 5.00 paid and reversed, 2.00 paid: part-paid
//   16681 Smith & Sons 120.00, due 04-30 (61), 20.00 paid: overdue
//   16682 Cafe Nord 120.00, due 05-31 (30): overdue
class accounts_home : public invoice_home {
 protected:
  void SetUp() override;
  std::string payments_path() const { return invoice_dir() + "/payments"; }
  // Runs the tool on 2027-06-30 with --home after the command's name.
  run_result run(std::vector<std::string> args) const;
};

}  // namespace qalo::invoice_tool::testing
