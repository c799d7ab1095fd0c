#include "qalo-invoice/commands/shared_options.h"

namespace qalo::invoice_tool {

std::string read_einvoice_syntax(const std::string& value, std::optional<einvoice_syntax>& syntax) {
  syntax = parse_einvoice_syntax(value);
  return syntax ? "" : "'" + value + "' is not " + spelled_choices(einvoice_choices);
}

}  // namespace qalo::invoice_tool
