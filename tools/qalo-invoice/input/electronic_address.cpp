/*
 * Splits SCHEME:ID at its first colon and checks form, then scheme, then the id, so the first
 * fault found is the one told.
 */
#include "qalo-invoice/input/electronic_address.h"

#include "qalo-invoice/base/address_schemes.h"
#include "qalo-invoice/cli/messages.h"

namespace qalo::invoice_tool {

result<electronic_address> read_electronic_address(std::string_view text) {
  const std::size_t colon = text.find(':');
  // Blanks are sought from the colon on; one before it ends up in the scheme, for
  // is_address_scheme() to judge. A second colon stays in the id: "0088:1:2" splits into "0088"
  // and "1:2".
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size() ||
      text.find_first_of(" \t", colon) != std::string_view::npos) {
    return failed{quoted_value(text) + " is not SCHEME:ID, e.g. 0088:5060012349998"};
  }
  electronic_address address{std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
  if (!is_address_scheme(address.scheme)) {
    return failed{"scheme " + quoted_value(address.scheme) +
                  " is not on the Peppol list of electronic address schemes (e.g. 0088 a GLN, 9932 a UK VAT "
                  "number)"};
  }
  if (address.scheme == gln_scheme && !is_gln(address.id)) {
    return failed{quoted_value(address.id) + " is not a GLN (13 digits, the last their check digit)"};
  }
  return address;
}

std::string address_text(const electronic_address& address) { return address.scheme + ":" + address.id; }

}  // namespace qalo::invoice_tool
