#pragma once
#include <string>

namespace qalo::wallet::trader {

// Framework objects that protocols receive and hand back to the framework
// without looking inside.
struct ch_t {};              // the channel a command answers on
struct trader_t {};          // the trade a protocol is attached to
struct local_params_t {      // this side's trade parameters
  std::string home;
};
struct chat_t {};            // a chat line between the peers
struct kv {                  // one remote parameter
  std::string key;
  std::string value;
};

}  // namespace qalo::wallet::trader
