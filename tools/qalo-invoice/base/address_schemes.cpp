#include "qalo-invoice/base/address_schemes.h"

#include <algorithm>
#include <iterator>

namespace qalo::invoice_tool {
namespace {

// The Electronic Address Scheme (EAS) list as the Peppol BIS Billing 3.0
// rules of release 3.0.19 (May 2025) hold it for an electronic address's
// scheme, in their order. A later release may add codes; take them from
// its rule on the endpoint's scheme.
const char* const address_schemes[] = {
    "0002", "0007", "0009", "0037", "0060", "0088", "0096", "0097", "0106", "0130", "0135", "0142", "0151",
    "0177", "0183", "0184", "0188", "0190", "0191", "0192", "0193", "0195", "0196", "0198", "0199", "0200",
    "0201", "0202", "0204", "0208", "0209", "0210", "0211", "0212", "0213", "0215", "0216", "0218", "0221",
    "0230", "0235", "9910", "9913", "9914", "9915", "9918", "9919", "9920", "9922", "9923", "9924", "9925",
    "9926", "9927", "9928", "9929", "9930", "9931", "9932", "9933", "9934", "9935", "9936", "9937", "9938",
    "9939", "9940", "9941", "9942", "9943", "9944", "9945", "9946", "9947", "9948", "9949", "9950", "9951",
    "9952", "9953", "9957", "9959", "0147", "0154", "0158", "0170", "0194", "0203", "0205", "0217", "0225",
    "0240",
};

}  // namespace

bool is_address_scheme(const std::string& scheme) {
  return std::any_of(std::begin(address_schemes), std::end(address_schemes),
                     [&](const char* code) { return scheme == code; });
}

bool is_gln(const std::string& id) {
  if (id.size() != 13) return false;
  for (char c : id)
    if (c < '0' || c > '9') return false;
  // From the digit before the check digit leftwards, weights 3, 1, 3, ...
  int sum = 0;
  for (std::size_t i = 0; i + 1 < id.size(); ++i) {
    int digit = id[id.size() - 2 - i] - '0';
    sum += i % 2 == 0 ? 3 * digit : digit;
  }
  return (10 - sum % 10) % 10 == id.back() - '0';
}

electronic_address uk_vat_address(const std::string& vat_number) {
  std::string id;
  for (char c : vat_number) {
    if (c == ' ') continue;
    id += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (id.rfind("GB", 0) != 0) id = "GB" + id;
  return {uk_vat_scheme, id};
}

}  // namespace qalo::invoice_tool
