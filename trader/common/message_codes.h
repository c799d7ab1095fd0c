#pragma once
#include <cstdint>
#include <utility>

#include "qalo/wallet/engine/peer.h"
#include "qalo/wallet/trader/trader_protocol.h"

// Message codes below 300 are the wallet's own: a protocol hands them to
// the base and refuses the rest. Called from a protocol's overrides with
// the protocol itself; the base versions run, not the overrides.
namespace qalo::trader::r2r {

inline constexpr std::uint16_t first_own_code = 300;

inline const char* base_trading_msg(wallet::trader::trader_protocol& protocol, wallet::engine::peer_t& peer,
                                    std::uint16_t code, wallet::trader::trader_protocol::blob_t&& payload) {
  if (code >= first_own_code) return wallet::trader::trader_protocol::KO_29100;
  return protocol.wallet::trader::trader_protocol::trading_msg(peer, code, std::move(payload));
}

inline wallet::trader::trader_protocol::blob_t base_push_payload(const wallet::trader::trader_protocol& protocol,
                                                                 std::uint16_t code) {
  if (code >= first_own_code) return {};
  return protocol.wallet::trader::trader_protocol::push_payload(code);
}

}  // namespace qalo::trader::r2r
