/*
 * Answers the wallet's questions about the fan2fan protocol from one pair of constants, which is
 * also the key in the factory registry. Protocol objects are made either directly or through the
 * registered factory, and both ways construct them from this business. Commands and their help go
 * to static functions of the protocol class, so they need no protocol object.
 */
#include "fan2fan/business.h"

#include <iostream>
#include <memory>

#include "fan2fan/identity.h"
#include "fan2fan/protocol.h"
#include "qalo/gov/io/factory.h"

namespace qalo::trader::r2r::fan2fan {

business_t::business_t() = default;
business_t::~business_t() = default;

wallet::trader::protocol_selection_t business_t::protocol_factory_id() const {
  return {protocol_name, protocol_role};
}

void business_t::register_factories(factories_t& registry) {
  // Holds a plain pointer and does not own the business.
  struct my_protocol_factory_t final : gov::io::factory_t<wallet::trader::trader_protocol> {
    explicit my_protocol_factory_t(business_t* business) : business(business) {}
    using factory_t::create;
    create_result_t create() override { return {nullptr, new protocol(*business)}; }
    business_t* business;
  };

  auto key = protocol_factory_id();
  auto factory = std::make_unique<my_protocol_factory_t>(this);
  const auto at = registry.lower_bound(key);
  // lower_bound gives the first key not less than `key`, so if `key` is not less than it either,
  // the two are equal. The unused factory is freed on return.
  if (at != registry.end() && !(key < at->first)) {
    std::cerr << "factory_id_t " << key << " KO 40193 Factory already registered." << std::endl;
    return;
  }
  // `at` is already the right place, which spares a second search.
  registry.emplace_hint(at, std::move(key), std::move(factory));
}

const char* business_t::init(const std::string& home_dir, factories_t& registry) {
  label = "bank";
  return b::init(home_dir, registry);
}

// `home` is read at each call, so a later change to it shows.
std::string business_t::homedir() const { return home + "/" + protocol_name; }

business_t::create_result_t business_t::create_protocol() { return {nullptr, new protocol(*this)}; }

void business_t::list_protocols(std::ostream& os) const { os << protocol_name << " " << protocol_role << "\n"; }

// A match needs both name and role; `selection` is left unchanged either way.
bool business_t::invert(wallet::trader::protocol_selection_t& selection) const {
  return selection.first == protocol_name && selection.second == protocol_role;
}

void business_t::published_protocols(protocols_t& protocols, bool) const { protocols.push_back(protocol_factory_id()); }

void business_t::exec_help(const std::string& prefix, std::ostream& os) const { protocol::exec_help(prefix, os); }

const char* business_t::exec(std::istream& is, wallet::wallet::local_api& api) { return protocol::exec(is, api); }

}  // namespace qalo::trader::r2r::fan2fan
