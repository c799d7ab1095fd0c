/*
 * Gives a games trade its identity and forwards the rest of its work. Name and role are static
 * members, read by this class and by the games business. Messages and payloads pass through shared
 * helpers together with the object itself, commands through static functions that need no object,
 * and the other overrides call the base class explicitly.
 */
#include "games/protocol.h"

#include <unordered_map>

#include "common/commands.h"
#include "common/message_codes.h"
#include "games/business.h"

namespace qalo::trader::r2r::games {
namespace {
namespace i18n {

// State texts by trade state. games has no state of its own to describe;
// state 0, the base's, holds the error text.
using r_en_t = std::unordered_map<std::uint32_t, const char*>;
using r_es_t = std::unordered_map<std::uint32_t, const char*>;

const r_en_t r_en{{0, "KO 30920 Use i18n package in Lower Layer."}};
const r_es_t r_es{{0, "KO 30920"}};

}  // namespace i18n
}  // namespace

// Set from literals at compile time, so code that runs during static initialisation in another
// source file can already read them. The second const keeps the pointers from being redirected.
const char* const protocol::name = "games";
const char* const protocol::role = "player";

protocol::protocol(business_t& business) : b(business) {}
protocol::~protocol() = default;

// Without the `b::` prefix this would be a virtual call to itself; the same holds for the other
// forwarding overrides.
const char* protocol::from_blob(gov::io::blob_reader_t& reader) { return b::from_blob(reader); }

// The closing blank separates this from what the caller writes next on the line; `dump` leaves it
// out.
void protocol::list_trades_bit(std::ostream& os) const { os << name << " " << role << " "; }

const char* protocol::get_name() const { return name; }
const char* protocol::rolestr() const { return role; }
const char* protocol::peer_rolestr() const { return role; }

void protocol::dump(std::ostream& os) const { os << name << " " << role; }

void protocol::help_online(const std::string& indent, std::ostream& os) const { b::help_online(indent, os); }
void protocol::help_onoffline(const std::string& indent, std::ostream& os) const { b::help_onoffline(indent, os); }
void protocol::help_show(const std::string& indent, std::ostream& os) const { b::help_show(indent, os); }

const char* protocol::trading_msg(wallet::engine::peer_t& peer, std::uint16_t code, blob_t&& payload) {
  // A named rvalue reference is an lvalue, so std::move is needed to pass it on as one. The cast
  // alone moves nothing, which lets the helper refuse a code and leave the payload intact.
  return base_trading_msg(*this, peer, code, std::move(payload));
}

bool protocol::exec_online(wallet::engine::peer_t& peer, const std::string& cmd, wallet::trader::ch_t& ch) {
  return b::exec_online(peer, cmd, ch);
}

bool protocol::exec_offline(const std::string& cmd, wallet::trader::ch_t& ch) { return b::exec_offline(cmd, ch); }

bool protocol::requires_online(const std::string& cmd) const { return b::requires_online(cmd); }

protocol::blob_t protocol::push_payload(std::uint16_t code) const { return base_push_payload(*this, code); }

protocol::factory_id_t protocol::factory_id() const { return {name, role}; }

std::size_t protocol::blob_size() const { return b::blob_size(); }
void protocol::to_blob(gov::io::blob_writer_t& writer) const { b::to_blob(writer); }

// Static, so the business can run a command while no trade exists.
const char* protocol::exec(std::istream& is, wallet::wallet::local_api& api) { return exec_command(is, api); }
void protocol::exec_help(const std::string& prefix, std::ostream& os) { exec_command_help(prefix, os); }

// The same for every trade: neither messages nor commands change it.
std::uint32_t protocol::trade_state_() const { return 1; }

}  // namespace qalo::trader::r2r::games
