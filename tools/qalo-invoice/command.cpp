#include "qalo-invoice/command.h"

#include "qalo-invoice/environment.h"

namespace qalo::invoice_tool {

std::vector<option_def> option_defs(const std::vector<option_spec>& options) {
  std::vector<option_def> defs;
  for (const option_spec& spec : options) defs.push_back({spec.name, !spec.value.empty(), spec.max_count, spec.letter});
  return defs;
}

option_spec home_option_spec() { return {"home", "HOME", 1, "invoice home directory", home_variable}; }

}  // namespace qalo::invoice_tool
