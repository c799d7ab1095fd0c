/*
 * Exercises the plug-in's two entry points as a host would, through the wallet's base class. A
 * business comes from create, is used, and goes back through destroy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "fan2fan/business.h"
#include "fan2fan/factory.h"

namespace {

using qalo::wallet::trader::business_t;

TEST(EntryPoints, OnlyElevenMakesABusiness) {
  // 10 and 12 are the neighbours of 11, so a range check in place of the equality test would fail
  // here.
  for (const int number : {10, 12, 0, -1}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(qalowallet_business_create(number), nullptr);
  }
  business_t* business = qalowallet_business_create(11);
  ASSERT_NE(business, nullptr);
  EXPECT_NE(dynamic_cast<qalo::trader::r2r::fan2fan::business_t*>(business), nullptr);
  std::ostringstream os;
  business->list_protocols(os);
  EXPECT_EQ(os.str(), "fan2fan fan\n");
  qalowallet_business_destroy(business);
}

TEST(EntryPoints, EachCallMakesAnIndependentBusiness) {
  business_t* first = qalowallet_business_create(11);
  business_t* second = qalowallet_business_create(11);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // Both share one registry but have different homes, so a home kept in static state would show up
  // as two equal paths.
  business_t::factories_t registry;
  first->init("/one", registry);
  second->init("/two", registry);
  EXPECT_EQ(first->homedir(), "/one/fan2fan");
  EXPECT_EQ(second->homedir(), "/two/fan2fan");
  qalowallet_business_destroy(first);
  qalowallet_business_destroy(second);
  qalowallet_business_destroy(nullptr);  // ignored
}

}  // namespace
