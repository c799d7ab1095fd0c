/*
 * Maps the e-invoice syntaxes to their names and back; the match is exact, so "CII" gives nullopt.
 */
#include "qalo-invoice/input/einvoice_syntax.h"

namespace qalo::invoice_tool {

std::optional<einvoice_syntax> parse_einvoice_syntax(std::string_view text) {
  if (text == "cii") return einvoice_syntax::cii;
  if (text == "ubl") return einvoice_syntax::ubl;
  if (text == "peppol") return einvoice_syntax::peppol;
  if (text == "none") return einvoice_syntax::none;
  return std::nullopt;
}

const char* syntax_name(einvoice_syntax syntax) {
  switch (syntax) {
    case einvoice_syntax::cii:
      return "cii";
    case einvoice_syntax::ubl:
      return "ubl";
    case einvoice_syntax::peppol:
      return "peppol";
    case einvoice_syntax::none:
      // Leaves the switch for the return below it, so that every path of the function gives a
      // name.
      break;
  }
  return "none";
}

}  // namespace qalo::invoice_tool
