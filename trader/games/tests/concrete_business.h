#pragma once
#include <memory>

#include "games/business.h"
#include "games/protocol.h"
#include "qalo/gov/io/factory.h"

namespace qalo::trader::r2r::games::testing {

// A games business that can be made: the plug-in leaves register_factories
// to whoever builds on it. This one registers a factory of games protocols
// under the protocol's selection, unless that key is taken.
class concrete_business final : public business_t {
 public:
  void register_factories(factories_t& registry) override {
    struct maker final : gov::io::factory_t<wallet::trader::trader_protocol> {
      explicit maker(business_t& business) : business(business) {}
      using factory_t::create;
      create_result_t create() override { return {nullptr, new protocol(business)}; }
      business_t& business;
    };
    registry.emplace_hint(registry.end(), {protocol::name, protocol::role}, std::make_unique<maker>(*this));
  }
};

}  // namespace qalo::trader::r2r::games::testing
