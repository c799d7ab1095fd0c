/*
 * Works on a copy of the address, so the caller's lines stay whole when the last one moves into an
 * empty town.
 */
#include "einvoice/address_lines.h"

namespace qalo::invoice_tool::einvoice {

address_parts split_address(const party_address& address) {
  address_parts parts;
  parts.street = address.lines;
  parts.town = address.town;
  if (parts.town.empty() && parts.street.size() >= 2) {
    parts.town = parts.street.back();
    parts.street.pop_back();
  }
  return parts;
}

}  // namespace qalo::invoice_tool::einvoice
