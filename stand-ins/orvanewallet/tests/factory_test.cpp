/*
 * Tests the default factory, the registry that owns factories, and the selection type used as its
 * key. The registry tests hand in counted factories, which raise a counter when built and lower it
 * when destroyed. The counter therefore shows whether the registry deleted a factory, kept it or
 * turned it away. The last tests check the key's ordering, on which the registry's order rests,
 * and its printed form.
 */
#include "qalo/gov/io/factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "qalo/wallet/trader/protocol_selection.h"

namespace {

using qalo::gov::io::factories_t;
using qalo::gov::io::factory_t;
using qalo::wallet::trader::protocol_selection_t;

struct product {
  using factory_id_t = protocol_selection_t;
};

// Counts its live instances, so that the registry's deletes can be seen.
struct counted_factory : factory_t<product> {
  // Holds a reference to the test's counter, so the counter must be declared before the registry
  // and outlive it.
  explicit counted_factory(int& live) : live_(live) { ++live_; }
  ~counted_factory() override { --live_; }
  int& live_;
};

TEST(Factory, DefaultsMakeNothing) {
  factory_t<product> factory;
  const auto [error, object] = factory.create();
  EXPECT_STREQ(error, "KO 71012 factory not implemented.");
  EXPECT_EQ(object, nullptr);
  // The cast selects the const overload of create(), which is separate from the one called above.
  const auto [const_error, const_object] = static_cast<const factory_t<product>&>(factory).create();
  EXPECT_STREQ(const_error, "KO 71012 factory not implemented.");
  EXPECT_EQ(const_object, nullptr);
}

TEST(Factories, OwnsAndDeletesItsFactories) {
  int live = 0;
  {
    factories_t<product> registry;
    registry.emplace_hint(registry.end(), {"b", "x"}, std::make_unique<counted_factory>(live));
    // "a" sorts before "b", so end() is the wrong place for it; the hint does not override the key
    // order.
    registry.emplace_hint(registry.end(), {"a", "y"}, std::make_unique<counted_factory>(live));
    EXPECT_EQ(live, 2);
    ASSERT_EQ(registry.size(), 2u);
    EXPECT_EQ(registry.begin()->first.first, "a");  // ordered by key, not by arrival
  }
  EXPECT_EQ(live, 0);
}

TEST(Factories, PresentKeyKeepsItsFactory) {
  int live = 0;
  factories_t<product> registry;
  // The raw pointer is kept for comparison only; ownership passes to the registry on the next
  // line.
  auto* first = new counted_factory(live);
  registry.emplace_hint(registry.end(), {"a", "x"}, std::unique_ptr<factory_t<product>>(first));
  // The key is taken, so the new factory is destroyed and the count goes from 1 to 2 and back to
  // 1. The returned entry is the old one.
  const auto entry = registry.emplace_hint(registry.begin(), {"a", "x"}, std::make_unique<counted_factory>(live));
  EXPECT_EQ(entry->second, first);
  EXPECT_EQ(registry.size(), 1u);
  EXPECT_EQ(live, 1);
}

TEST(ProtocolSelection, OrdersByNameThenRole) {
  const protocol_selection_t ab{"a", "b"};
  struct {
    protocol_selection_t other;
    bool ab_before;
    // Both directions are checked: equal pairs must give false twice, as a strict order requires.
    // The b:a case shows that the name outranks the role.
    bool other_before;
  } const cases[] = {
      {{"a", "b"}, false, false},
      {{"a", "c"}, true, false},
      {{"a", "a"}, false, true},
      {{"b", "a"}, true, false},
      {{"", "z"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other.first + "/" + c.other.second);
    EXPECT_EQ(ab < c.other, c.ab_before);
    EXPECT_EQ(c.other < ab, c.other_before);
  }
}

TEST(ProtocolSelection, PrintsNameColonRole) {
  std::ostringstream os;
  os << protocol_selection_t{"fan2fan", "fan"};
  EXPECT_EQ(os.str(), "fan2fan:fan");
}

}  // namespace
