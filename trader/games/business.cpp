/*
 * Presents the games protocol to the wallet: it names it, makes it and recognises its selection,
 * and passes commands to the protocol class's static functions. Name and role come from
 * `protocol::name` and `protocol::role`, so listing, publishing and matching cannot drift apart.
 */
#include "games/business.h"

#include "games/protocol.h"

namespace qalo::trader::r2r::games {

business_t::business_t() = default;
business_t::~business_t() = default;

const char* business_t::init(const std::string& home_dir, factories_t& registry) {
  label = "games";
  return b::init(home_dir, registry);
}

// A home of "/w/" gives "/w//games".
std::string business_t::homedir() const { return home + "/" + protocol::name; }

business_t::create_result_t business_t::create_protocol() { return {nullptr, new protocol(*this)}; }

void business_t::list_protocols(std::ostream& os) const { os << protocol::name << " " << protocol::role << "\n"; }

bool business_t::invert(wallet::trader::protocol_selection_t& selection) const {
  // Both peers have the same role, so the inverse of the selection is the selection itself and
  // nothing needs swapping.
  return selection.first == protocol::name && selection.second == protocol::role;
}

void business_t::published_protocols(protocols_t& protocols, bool) const {
  protocols.emplace_back(protocol::name, protocol::role);
}

void business_t::exec_help(const std::string& prefix, std::ostream& os) const { protocol::exec_help(prefix, os); }

const char* business_t::exec(std::istream& is, wallet::wallet::local_api& api) { return protocol::exec(is, api); }

}  // namespace qalo::trader::r2r::games
