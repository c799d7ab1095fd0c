#pragma once
#include <string>
#include <vector>

#include "einvoice/document.h"

namespace qalo::invoice_tool::einvoice {

// An address split as both syntaxes hold it: the town when given, and
// then every line is a street line; otherwise, with two or more lines, the
// last is the town and the others are street lines, and a single line is a
// street line without a town.
struct address_parts {
  std::vector<std::string> street;  // 1 to 3 lines
  std::string town;                 // may be empty
};

address_parts split_address(const party_address& address);

}  // namespace qalo::invoice_tool::einvoice
