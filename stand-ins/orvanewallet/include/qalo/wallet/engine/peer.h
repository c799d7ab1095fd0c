#pragma once
#include <string>

namespace qalo::wallet::engine {

// The other side of a trade. Protocols only pass it on to the framework.
struct peer_t {
  std::string name;
};

}  // namespace qalo::wallet::engine
