// A wallet's games business: the plug-in's abstract business, completed by
// the one operation it leaves open. Prints what the framework would see.
#include <qalo/gov/io/factory.h>
#include <qalo/trader/games/business.h>
#include <qalo/trader/games/protocol.h>

#include <iostream>
#include <memory>

namespace {

using qalo::trader::r2r::games::business_t;
using qalo::trader::r2r::games::protocol;

class wallet_games final : public business_t {
 public:
  void register_factories(factories_t& registry) override {
    // Each maker refers to the business that registered it, so create() may only be called while
    // that business exists. Declaring one create() here would hide the inherited const overload,
    // which the using line brings back.
    struct maker final : qalo::gov::io::factory_t<qalo::wallet::trader::trader_protocol> {
      explicit maker(business_t& business) : business(business) {}
      using factory_t::create;
      create_result_t create() override { return {nullptr, new protocol(business)}; }
      business_t& business;
    };
    // The registry takes ownership of the maker. If the key is already present, the earlier maker
    // stays.
    registry.emplace_hint(registry.end(), {protocol::name, protocol::role}, std::make_unique<maker>(*this));
  }
};

}  // namespace

int main() {
  // Declared before the registry, and so destroyed after it, because the makers inside hold
  // references to it.
  wallet_games business;
  business_t::factories_t registry;
  const char* error = business.init("/srv/wallet", registry);
  std::cout << "init: " << (error ? error : "ok") << '\n';
  business.register_factories(registry);
  std::cout << "home: " << business.homedir() << '\n';
  std::cout << "factories: " << registry.size() << '\n';
  business.list_protocols(std::cout);
  // begin() may be dereferenced because register_factories has just added an entry to the
  // registry.
  const auto [why, made] = registry.begin()->second->create();
  if (why != nullptr) {
    std::cout << "create: " << why << '\n';
    return 1;
  }
  // create() hands over a bare pointer that the caller must delete. The object refers to the
  // business, and as a later local it is destroyed first.
  const std::unique_ptr<qalo::wallet::trader::trader_protocol> owned(made);
  std::cout << "protocol: " << made->get_name() << ' ' << made->rolestr() << ' ' << made->peer_rolestr() << '\n';
  std::cout << "made by this business: " << (&made->business() == &business ? "yes" : "no") << '\n';
  return 0;
}
