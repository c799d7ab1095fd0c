#pragma once
#include <ostream>
#include <string>
#include <utility>

#include "qalo/wallet/export.h"

namespace qalo::wallet::trader {

// Names a trade protocol: `first` is the protocol name, `second` the role
// this side plays. Ordered by name, then role.
class QALO_WALLET_API protocol_selection_t : public std::pair<std::string, std::string> {
 public:
  protocol_selection_t(std::string&& name, std::string&& role);
  protocol_selection_t(const protocol_selection_t&) = default;
  protocol_selection_t(protocol_selection_t&&) = default;
  protocol_selection_t& operator=(const protocol_selection_t&) = default;
  protocol_selection_t& operator=(protocol_selection_t&&) = default;
  virtual ~protocol_selection_t();

  bool operator<(const protocol_selection_t& other) const;
};

// Prints the selection as "name:role".
QALO_WALLET_API std::ostream& operator<<(std::ostream& os, const protocol_selection_t& selection);

}  // namespace qalo::wallet::trader
