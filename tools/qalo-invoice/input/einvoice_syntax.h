#pragma once
#include <optional>
#include <string_view>

namespace qalo::invoice_tool {

// Which e-invoice an invoice gets; none turns e-invoicing off. peppol is
// UBL in its Peppol form, for a buyer reached through a Peppol access point.
enum class einvoice_syntax { none, cii, ubl, peppol };

// The syntaxes by name, as --einvoice, the profile's einvoice_syntax and the
// ledger's einvoice word take them: the one spelling of their names, for
// parsing, help and completion alike.
constexpr std::string_view einvoice_choices = "cii ubl peppol none";

// "cii", "ubl", "peppol" or "none"; nullopt for any other text.
std::optional<einvoice_syntax> parse_einvoice_syntax(std::string_view text);
// The inverse: "cii", "ubl", "peppol" or "none".
const char* syntax_name(einvoice_syntax syntax);

}  // namespace qalo::invoice_tool
