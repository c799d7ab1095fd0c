#pragma once
#include <string>
#include <string_view>

// How a key of a settings file or of a line and the option that gives it
// spell each other: the key's '_' is the option's '-'.
namespace qalo::invoice_tool {

// The option of `key`, without its "--": "vat_number" -> "vat-number".
std::string option_name_of_key(std::string_view key);

// The key option `name` (without its "--") gives: "zero-rated" ->
// "zero_rated".
std::string key_of_option(std::string_view name);

}  // namespace qalo::invoice_tool
