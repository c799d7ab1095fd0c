/*
 * Turns a checked home state into the text that check prints, counting the repairable faults on
 * the way so that the verdict can close with them.
 */
#include "qalo-invoice/commands/check_report.h"

#include <cstddef>

namespace qalo::invoice_tool {

void write_state(std::ostream& out, const home_state& state, const std::string& note) {
  out << "counter ";
  if (state.counter) {
    out << *state.counter;
  } else {
    out << "unreadable";
  }
  out << ", ledger " << state.invoices << (state.invoices == 1 ? " invoice" : " invoices") << ", " << state.voids
      << " void\n";
  if (!note.empty()) out << note << '\n';
  std::size_t mendable = 0;
  for (const fault& f : state.faults) {
    out << f.text << '\n';
    if (repairable(f)) ++mendable;
  }
  for (const std::string& line : state.left_alone) out << line << '\n';
  if (state.faults.empty()) {
    out << "consistent\n";
    return;
  }
  out << state.faults.size() << (state.faults.size() == 1 ? " problem" : " problems");
  // With 3 faults of which 1 is repairable the line reads "3 problems; ... mends 1 of them"; with
  // none repairable the clause is left out.
  if (mendable > 0) out << "; 'qalo-invoice check --repair' mends " << mendable << " of them";
  out << '\n';
}

}  // namespace qalo::invoice_tool
