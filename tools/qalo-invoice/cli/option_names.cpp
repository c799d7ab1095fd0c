/*
 * Swaps one mark for the other throughout a text, so a name holding both does not survive a round
 * trip: "a-b_c" returns as "a-b-c".
 */
#include "qalo-invoice/cli/option_names.h"

namespace qalo::invoice_tool {
namespace {

std::string replaced(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out) c = c == from ? to : c;
  return out;
}

}  // namespace

std::string option_name_of_key(std::string_view key) { return replaced(key, '_', '-'); }

std::string key_of_option(std::string_view name) { return replaced(name, '-', '_'); }

}  // namespace qalo::invoice_tool
