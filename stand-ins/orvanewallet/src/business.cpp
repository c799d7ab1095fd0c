/*
 * Implements the base init, which logs the call before checking it, so a refused empty argument
 * still shows up in init_calls().
 */
#include "qalo/wallet/trader/business.h"

#include "qalo/wallet/trader/trader_protocol.h"

namespace qalo::wallet::trader {

business_t::business_t() = default;
business_t::~business_t() = default;

const char* business_t::init(const std::string& home_dir, factories_t& registry) {
  init_calls_.push_back({label, home_dir, &registry});
  if (home_dir.empty()) return "KO 29110 Home directory not given.";
  home = home_dir;
  return nullptr;
}

}  // namespace qalo::wallet::trader
