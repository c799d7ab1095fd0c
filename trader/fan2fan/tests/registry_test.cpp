/*
 * Checks how a fan2fan business enters its protocol factory in a registry and what that factory
 * makes. The tests register first, then look the factory up by its name and role and call `create`
 * on it through `made_by`. The business behind a made protocol tells which factory the registry
 * kept.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fan2fan/business.h"
#include "fan2fan/protocol.h"

namespace {

using qalo::trader::r2r::fan2fan::business_t;
using qalo::trader::r2r::fan2fan::protocol;
using qalo::wallet::trader::trader_protocol;
using factory = qalo::gov::io::factory_t<trader_protocol>;

// Compared with the whole captured output, so the key, the wording and the newline must all match.
const std::string already_registered = "factory_id_t fan2fan:fan KO 40193 Factory already registered.\n";

// The protocol that the registered fan2fan factory makes, owned.
std::unique_ptr<trader_protocol> made_by(const business_t::factories_t& registry) {
  const auto entry = registry.find({"fan2fan", "fan"});
  if (entry == registry.end()) return nullptr;
  // `create` hands over a raw pointer, which the unique_ptr below takes, so callers have nothing
  // to delete. A missing key gives null before this point.
  const auto [error, made] = entry->second->create();
  EXPECT_EQ(error, nullptr);
  return std::unique_ptr<trader_protocol>(made);
}

TEST(RegisterFactories, EntersOneFactoryUnderItsKey) {
  business_t business;
  business_t::factories_t registry;
  testing::internal::CaptureStderr();
  business.register_factories(registry);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry.begin()->first, business.protocol_factory_id());
  EXPECT_EQ(business.protocol_factory_id(), protocol(business).factory_id());
}

TEST(RegisterFactories, KeyAlreadyPresentKeepsTheFirstFactory) {
  struct case_t {
    const char* what;
    bool same_business;
  } const cases[] = {{"one business twice", true}, {"two businesses", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared ahead of the registry and the made protocol, so both businesses outlive what refers
    // to them.
    business_t first, other;
    business_t& second = c.same_business ? first : other;
    business_t::factories_t registry;
    first.register_factories(registry);
    // Capture starts after the first registration, so the text can only come from the second.
    testing::internal::CaptureStderr();
    second.register_factories(registry);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), already_registered);
    EXPECT_EQ(registry.size(), 1u);
    const auto made = made_by(registry);
    ASSERT_NE(made, nullptr);
    // The size is 1 whichever factory was kept; only the business of the made protocol shows that
    // the first one survived.
    EXPECT_EQ(&made->business(), &first);
  }
}

TEST(RegisterFactories, LeavesOtherProtocolsAlone) {
  struct other_factory : factory {};
  business_t business;
  business_t::factories_t registry;
  // The registry takes ownership, so this plain pointer is kept only to compare addresses
  // afterwards.
  auto* games = new other_factory;
  registry.emplace_hint(registry.end(), {"games", "player"}, std::unique_ptr<factory>(games));
  // Differs from ("fan2fan", "fan") in one letter of the role: a check on the name alone would
  // take it for a duplicate and leave two entries, not three.
  registry.emplace_hint(registry.end(), {"fan2fan", "fam"}, std::make_unique<other_factory>());
  business.register_factories(registry);
  EXPECT_EQ(registry.size(), 3u);
  EXPECT_EQ(registry.find({"games", "player"})->second, games);
  EXPECT_NE(made_by(registry), nullptr);
}

TEST(Factory, CreateMakesAProtocolAndConstCreateRefuses) {
  business_t business;
  business_t::factories_t registry;
  business.register_factories(registry);
  factory& registered = *registry.begin()->second;

  const auto first = made_by(registry);
  const auto second = made_by(registry);
  ASSERT_NE(first, nullptr);
  // Both protocols are alive here, so different addresses cannot be the result of reused memory.
  EXPECT_NE(first, second);
  EXPECT_NE(dynamic_cast<protocol*>(first.get()), nullptr);
  EXPECT_EQ(&first->business(), &business);

  // The cast to const selects the other overload of `create`, which answers with an error and null
  // instead of a protocol.
  const auto [error, made] = static_cast<const factory&>(registered).create();
  EXPECT_STREQ(error, "KO 71012 factory not implemented.");
  EXPECT_EQ(made, nullptr);
}

}  // namespace
