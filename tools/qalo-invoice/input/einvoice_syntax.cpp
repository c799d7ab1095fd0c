/*
 * Converts between e-invoice syntaxes and their names by position: the n-th word of
 * einvoice_choices belongs to the n-th entry of in_choice_order, so the two must change together.
 */
#include "qalo-invoice/input/einvoice_syntax.h"

#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"

namespace qalo::invoice_tool {
namespace {

// The syntaxes in the order einvoice_choices names them.
constexpr einvoice_syntax in_choice_order[] = {einvoice_syntax::cii, einvoice_syntax::ubl, einvoice_syntax::peppol,
                                               einvoice_syntax::none};

}  // namespace

std::optional<einvoice_syntax> parse_einvoice_syntax(std::string_view text) {
  const std::vector<std::string_view> names = choice_words(einvoice_choices);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return in_choice_order[i];
  }
  return std::nullopt;
}

const char* syntax_name(einvoice_syntax syntax) {
  // Built once and kept for the whole run, so the returned pointer stays valid; the copies also
  // end in the null that c_str() promises.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (std::string_view name : choice_words(einvoice_choices)) all.emplace_back(name);
    return all;
  }();
  // The search has no bound, so each enumerator must stand in in_choice_order.
  std::size_t i = 0;
  while (in_choice_order[i] != syntax) ++i;
  return names[i].c_str();
}

}  // namespace qalo::invoice_tool
