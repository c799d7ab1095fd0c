#pragma once
#include <string>
#include <string_view>

#include "qalo-invoice/base/address_schemes.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// Reads an electronic address as the tool takes it from a user and keeps it
// in the ledger: "SCHEME:ID", e.g. "0088:5060012349998". The scheme must be
// on the Electronic Address Scheme list that Peppol accepts
// (is_address_scheme()); the id is not empty and holds no blank;
// under scheme 0088 it is a GLN. Fails with the reason, without a prefix:
// "'X' is not SCHEME:ID, e.g. 0088:5060012349998", "scheme '1234' is not
// on the Peppol list of electronic address schemes (e.g. 0088 a GLN, 9932
// a UK VAT number)" or "'123' is not a GLN (13 digits, the last their check
// digit)".
result<electronic_address> read_electronic_address(std::string_view text);

// The inverse: "SCHEME:ID".
std::string address_text(const electronic_address& address);

}  // namespace qalo::invoice_tool
