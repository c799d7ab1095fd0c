#pragma once
#include <optional>
#include <string_view>

namespace qalo::invoice_tool {

// Which e-invoice an invoice gets; none turns e-invoicing off.
enum class einvoice_syntax { none, cii, ubl };

// The syntaxes by name, as --einvoice, the profile's einvoice_syntax and the
// ledger's einvoice word take them: for parsing, help and completion alike.
constexpr std::string_view einvoice_choices = "cii ubl none";

// "cii", "ubl" or "none"; nullopt for any other text.
std::optional<einvoice_syntax> parse_einvoice_syntax(std::string_view text);
// The inverse: "cii", "ubl" or "none".
const char* syntax_name(einvoice_syntax syntax);

}  // namespace qalo::invoice_tool
