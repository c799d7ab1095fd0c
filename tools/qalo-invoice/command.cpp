/*
 * Turns a command's option table into the parser's form, where an option takes a value exactly
 * when its value name is not empty, and supplies the shared home option.
 */
#include "qalo-invoice/command.h"

#include "qalo-invoice/environment.h"

namespace qalo::invoice_tool {

std::vector<option_def> option_defs(const std::vector<option_entry>& options) {
  std::vector<option_def> defs;
  for (const option_entry& entry : options) defs.push_back({entry.name, !entry.value.empty(), entry.max_count, entry.letter});
  return defs;
}

option_entry home_option_entry() { return {"home", "HOME", 1, "invoice home directory", home_variable}; }

}  // namespace qalo::invoice_tool
