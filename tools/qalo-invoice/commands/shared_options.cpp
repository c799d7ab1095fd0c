/*
 * Turns the text given for shared options into values: each reader sets its output argument and
 * returns an empty string, or the reason the text is refused.
 */
#include "qalo-invoice/commands/shared_options.h"

#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/input/environment.h"

namespace qalo::invoice_tool {

std::string read_einvoice_syntax(const std::string& value, std::optional<einvoice_syntax>& syntax) {
  syntax = parse_einvoice_syntax(value);
  return syntax ? "" : quoted_value(value) + " is not " + spelled_choices(einvoice_choices);
}

std::string read_jobs_value(const std::string& value, std::size_t& jobs) {
  jobs = 0;
  // Nine digits at most keeps the value below 10^9, so std::stoul cannot throw; "0", "-3" and "2x"
  // all leave jobs at 0, which is refused.
  if (!value.empty() && value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos) {
    jobs = static_cast<std::size_t>(std::stoul(value));
  }
  return jobs == 0 ? "-j needs a whole number of 1 or more, not " + quoted_value(value) : "";
}

option_entry home_option_entry() {
  option_entry option = option_of("home", "HOME", "invoice home directory", to_field(&command_args::home));
  option.env = home_variable;
  return option;
}

}  // namespace qalo::invoice_tool
