#include "qalo-invoice/commands/shared_options.h"

#include "qalo-invoice/input/environment.h"

namespace qalo::invoice_tool {

std::string read_einvoice_syntax(const std::string& value, std::optional<einvoice_syntax>& syntax) {
  syntax = parse_einvoice_syntax(value);
  return syntax ? "" : "'" + value + "' is not " + spelled_choices(einvoice_choices);
}

option_entry home_option_entry() {
  return {"home", "HOME", 1, "invoice home directory", home_variable, {}, '\0', to_field(&command_args::home)};
}

}  // namespace qalo::invoice_tool
