#pragma once
#include <string>

namespace qalo::invoice_tool {

// An electronic address (BT-34 for the seller, BT-49 for the buyer): the
// identifier under which a party receives e-invoices, in a scheme of the
// Electronic Address Scheme list (is_address_scheme()), e.g. {"0088",
// "5060012349998"} (a GLN) or {"9932", "GB123456789"} (a UK VAT number).
// Both empty: none, and the party's XML is what it is without one.
struct electronic_address {
  std::string scheme;
  std::string id;
  bool empty() const { return scheme.empty() && id.empty(); }
};

// Whether `scheme` is a code of the Electronic Address Scheme list that
// the Peppol rules accept for an electronic address, e.g. "0088" (GLN) or
// "9932" (UK VAT number). The EN 16931 rules accept a longer list, of
// which this is part, so an address that passes here passes both.
bool is_address_scheme(const std::string& scheme);

// The scheme of an address that is a GS1 Global Location Number.
inline constexpr const char* gln_scheme = "0088";
// The scheme of an address that is a UK VAT number.
inline constexpr const char* uk_vat_scheme = "9932";

// Whether `id` is a GLN: 13 digits, the last the GS1 check digit of the
// others, which the Peppol rules check (they take any number of digits).
bool is_gln(const std::string& id);

// The electronic address a UK VAT-registered seller has when it names no
// other: scheme 9932 and the VAT number written as the seller's VAT
// identifier is, with its "GB" prefix (the Peppol habit for the schemes of
// VAT numbers, and the rules accept it), without spaces, in capitals; a
// number given without the prefix gets it. `vat_number` "gb 123 4567 89"
// gives {"9932", "GB123456789"}.
electronic_address uk_vat_address(const std::string& vat_number);

}  // namespace qalo::invoice_tool
