#pragma once
#include <vector>

#include "qalo/wallet/trader/protocol_selection.h"

namespace qalo::wallet::trader::bootstrap {

// The protocols a wallet offers to its peers, in the order they were added.
using protocols_t = std::vector<protocol_selection_t>;

}  // namespace qalo::wallet::trader::bootstrap
