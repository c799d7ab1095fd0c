/*
 * Tests the games business and protocol as a base for other code. Since the business is abstract,
 * the tests use `concrete_business`, which adds the missing registration, and then check the made
 * protocols, the published name, the initial field values and which `judge` runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "concrete_business.h"
#include "games/business.h"
#include "games/protocol.h"

namespace {

using qalo::trader::r2r::games::business_t;
using qalo::trader::r2r::games::protocol;
using qalo::trader::r2r::games::testing::concrete_business;

// Fails the build, not a test run, if the class ever gains its own register_factories.
static_assert(std::is_abstract_v<business_t>, "the plug-in's business leaves register_factories open");

TEST(GamesBusiness, ABusinessBuiltOnItRegistersGamesProtocols) {
  concrete_business business;
  business_t::factories_t registry;
  EXPECT_EQ(business.init("/home/w", registry), nullptr);
  business.register_factories(registry);
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry.begin()->first, protocol(business).factory_id());
  const auto [error, made] = registry.begin()->second->create();
  ASSERT_EQ(error, nullptr);
  // Takes ownership before the checks that follow. It is declared after the business, so the
  // protocol is destroyed first.
  const std::unique_ptr<qalo::wallet::trader::trader_protocol> owned(made);
  EXPECT_NE(dynamic_cast<protocol*>(made), nullptr);
  EXPECT_EQ(&made->business(), &business);
  EXPECT_EQ(made->get_name(), std::string("games"));
}

TEST(GamesProtocol, PublishesItsStaticName) {
  EXPECT_STREQ(protocol::name, "games");
  concrete_business business;
  business_t::protocols_t protocols;
  // The flag is true here, and the role still comes out as "player".
  business.published_protocols(protocols, true);
  ASSERT_EQ(protocols.size(), 1u);
  EXPECT_EQ(protocols[0].first, protocol::name);
  EXPECT_EQ(protocols[0].second, "player");
}

TEST(GamesProtocol, OwnFieldsStartAtZero) {
  concrete_business business;
  // Dirty memory first, so that zeros cannot come from a fresh page.
  alignas(protocol) unsigned char storage[sizeof(protocol)];
  // Each 32-bit field would read 0xa5a5a5a5 if the constructor left it alone.
  std::fill(std::begin(storage), std::end(storage), 0xa5);
  auto* made = new (storage) protocol(business);
  EXPECT_EQ(made->reserved_1, 0u);
  EXPECT_EQ(made->reserved_2, 0u);
  EXPECT_EQ(made->reserved_3, 0u);
  EXPECT_EQ(made->reserved_4, 0u);
  EXPECT_EQ(made->reserved_5, 0u);
  EXPECT_EQ(made->reserved_6, 0u);
  // Placement new took no memory from the heap, so the destructor is called by hand and nothing is
  // deleted. The checks above are EXPECTs, which do not return early, so this line is reached even
  // when one fails.
  made->~protocol();
}

TEST(GamesProtocol, JudgeIsTheBases) {
  concrete_business business;
  protocol made(business);
  made.judge("es");
  // The base's record holds the call with its language, which shows that games does not override
  // `judge`.
  EXPECT_EQ(made.base_calls(), std::vector<std::string>{"judge es"});
  EXPECT_EQ(made.trade_state_(), 1u);
}

}  // namespace
