/*
 * Answers a trade's name and role from the two identity constants and hands messages, payloads and
 * commands to shared helpers. The remaining overrides call the base class, except `judge`, which
 * has logic of its own. It asks `trade_state_` for the state, compares that with the base's
 * `trade_state_num`, and on a difference picks a language table and sets the number and both texts
 * together.
 */
#include "fan2fan/protocol.h"

#include <unordered_map>

#include "common/commands.h"
#include "common/message_codes.h"
#include "fan2fan/business.h"
#include "fan2fan/identity.h"

namespace qalo::trader::r2r::fan2fan {
namespace {
namespace i18n {

// State texts by trade state. State 0 is the base's to judge; its entry
// holds the error text instead of a description.
using r_en_t = std::unordered_map<std::uint32_t, const char*>;
using r_es_t = std::unordered_map<std::uint32_t, const char*>;

// `judge` reads the entry for a state and the one after it, so the highest state a trade can be in
// needs a successor here. State 1 takes entries 1 and 2; entry 2 serves only as the text of what
// comes next. Both language tables must have the same keys.
const r_en_t r_en{
    {0, "KO 30920 Use i18n package in Lower Layer."},
    {1, "Talk to peer."},
    {2, "Chat with another fan."},
};
const r_es_t r_es{
    {0, "KO 30920"},
    {1, "Habla."},
    {2, "Chatea."},
};

}  // namespace i18n
}  // namespace

protocol::protocol(business_t& business) : b(business) {}
protocol::~protocol() = default;

// The `b::` prefix, here and below, turns off virtual dispatch; a plain call would come back to
// this override and recurse without end.
const char* protocol::from_blob(gov::io::blob_reader_t& reader) { return b::from_blob(reader); }

void protocol::list_trades_bit(std::ostream& os) const { os << protocol_name << " " << protocol_role << " "; }

const char* protocol::get_name() const { return protocol_name; }
const char* protocol::rolestr() const { return protocol_role; }
const char* protocol::peer_rolestr() const { return protocol_role; }

void protocol::dump(std::ostream& os) const { os << protocol_name << " " << protocol_role; }

void protocol::help_online(const std::string& indent, std::ostream& os) const { b::help_online(indent, os); }
void protocol::help_onoffline(const std::string& indent, std::ostream& os) const { b::help_onoffline(indent, os); }
void protocol::help_show(const std::string& indent, std::ostream& os) const { b::help_show(indent, os); }

const char* protocol::trading_msg(wallet::engine::peer_t& peer, std::uint16_t code, blob_t&& payload) {
  return base_trading_msg(*this, peer, code, std::move(payload));
}

bool protocol::exec_online(wallet::engine::peer_t& peer, const std::string& cmd, wallet::trader::ch_t& ch) {
  return b::exec_online(peer, cmd, ch);
}

bool protocol::exec_offline(const std::string& cmd, wallet::trader::ch_t& ch) { return b::exec_offline(cmd, ch); }

bool protocol::requires_online(const std::string& cmd) const { return b::requires_online(cmd); }

protocol::blob_t protocol::push_payload(std::uint16_t code) const { return base_push_payload(*this, code); }

void protocol::judge(const std::string& lang) {
  const std::uint32_t state = trade_state_();
  // The language plays no part in this test. After judge("es") has set state 1, judge("en")
  // returns here and the Spanish texts stay.
  if (state == trade_state_num) return;
  if (state == 0) {
    b::judge(lang);
    return;
  }
  const auto& texts = lang == "es" ? i18n::r_es : i18n::r_en;
  trade_state_num = state;
  // `at` throws std::out_of_range for a missing key, so a new state needs its table entries first.
  trade_state_text = texts.at(trade_state_num);
  next_state_text = texts.at(trade_state_num + 1);
}

protocol::factory_id_t protocol::factory_id() const { return {protocol_name, protocol_role}; }

std::size_t protocol::blob_size() const { return b::blob_size(); }
void protocol::to_blob(gov::io::blob_writer_t& writer) const { b::to_blob(writer); }

const char* protocol::exec(std::istream& is, wallet::wallet::local_api& api) { return exec_command(is, api); }
void protocol::exec_help(const std::string& prefix, std::ostream& os) { exec_command_help(prefix, os); }

std::uint32_t protocol::trade_state_() const { return 1; }

}  // namespace qalo::trader::r2r::fan2fan
