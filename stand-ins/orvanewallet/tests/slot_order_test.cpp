// A plug-in calls the wallet's virtual operations by their vtable slot, so
// the order of declaration is the ABI. These cases pin every slot.
//
// Assumption: the Itanium C++ ABI (x86-64 and 32-bit ARM Linux). A virtual
// destructor takes the first two slots (complete-object and deleting
// destructor), so the first declared operation sits in slot 2. Operations
// that override a non-primary base (writable's) get a new slot in the
// primary vtable as well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qalo/gov/io/factory.h"
#include "qalo/gov/io/readable.h"
#include "qalo/gov/io/writable.h"
#include "qalo/wallet/trader/business.h"
#include "qalo/wallet/trader/trader_protocol.h"
#include "vtable_index.h"

namespace {

using qalo::gov::io::factory_t;
using qalo::gov::io::readable;
using qalo::gov::io::writable;
using qalo::wallet::trader::business_t;
using qalo::wallet::trader::trader_protocol;

constexpr std::size_t first_slot = 2;  // after the two destructor slots

struct slot {
  const char* name;
  std::optional<std::size_t> index;
};

void expect_in_order(const std::vector<slot>& slots) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(slots[i].name);
    ASSERT_TRUE(slots[i].index.has_value()) << "not a virtual slot of the primary vtable";
    EXPECT_EQ(*slots[i].index, first_slot + i);
  }
}

TEST(SlotOrder, Business) {
  expect_in_order({
      {"register_factories", vtable_index(&business_t::register_factories)},
      {"init", vtable_index(&business_t::init)},
      {"homedir", vtable_index(&business_t::homedir)},
      {"create_protocol", vtable_index(&business_t::create_protocol)},
      {"list_protocols", vtable_index(&business_t::list_protocols)},
      {"invert", vtable_index(&business_t::invert)},
      {"published_protocols", vtable_index(&business_t::published_protocols)},
      {"exec_help", vtable_index(&business_t::exec_help)},
      {"exec", vtable_index(&business_t::exec)},
  });
}

TEST(SlotOrder, TraderProtocol) {
  using serial_id_t = char (trader_protocol::*)() const;
  expect_in_order({
      {"from_blob", vtable_index(&trader_protocol::from_blob)},
      {"serial_id", vtable_index(static_cast<serial_id_t>(&readable::serial_id))},
      {"list_trades_bit", vtable_index(&trader_protocol::list_trades_bit)},
      {"get_name", vtable_index(&trader_protocol::get_name)},
      {"rolestr", vtable_index(&trader_protocol::rolestr)},
      {"peer_rolestr", vtable_index(&trader_protocol::peer_rolestr)},
      {"dump", vtable_index(&trader_protocol::dump)},
      {"help_online", vtable_index(&trader_protocol::help_online)},
      {"help_onoffline", vtable_index(&trader_protocol::help_onoffline)},
      {"help_show", vtable_index(&trader_protocol::help_show)},
      {"data", vtable_index(&trader_protocol::data)},
      {"trading_msg", vtable_index(&trader_protocol::trading_msg)},
      {"exec_online", vtable_index(&trader_protocol::exec_online)},
      {"exec_offline", vtable_index(&trader_protocol::exec_offline)},
      {"requires_online", vtable_index(&trader_protocol::requires_online)},
      {"on_finish", vtable_index(&trader_protocol::on_finish)},
      {"on_attach", vtable_index(&trader_protocol::on_attach)},
      {"on_signal", vtable_index(&trader_protocol::on_signal)},
      {"datadir", vtable_index(&trader_protocol::datadir)},
      {"on_file_updated", vtable_index(&trader_protocol::on_file_updated)},
      {"underride_default_params", vtable_index(&trader_protocol::underride_default_params)},
      {"push_payload", vtable_index(&trader_protocol::push_payload)},
      {"AI_chat", vtable_index(&trader_protocol::AI_chat)},
      {"on_remote_", vtable_index(&trader_protocol::on_remote_)},
      {"rehome", vtable_index(&trader_protocol::rehome)},
      {"judge", vtable_index(&trader_protocol::judge)},
      {"factory_id", vtable_index(&trader_protocol::factory_id)},
      {"blob_size", vtable_index(&trader_protocol::blob_size)},
      {"to_blob", vtable_index(&trader_protocol::to_blob)},
  });
}

// The framework also reaches a protocol through its writable part, whose
// own vtable the thunks fill.
TEST(SlotOrder, Writable) {
  expect_in_order({
      {"blob_size", vtable_index(&writable::blob_size)},
      {"to_blob", vtable_index(&writable::to_blob)},
      {"serial_id", vtable_index(&writable::serial_id)},
  });
}

TEST(SlotOrder, Factory) {
  using factory = factory_t<trader_protocol>;
  using create_const_t = factory::create_result_t (factory::*)() const;
  using create_t = factory::create_result_t (factory::*)();
  expect_in_order({
      {"create const", vtable_index(static_cast<create_const_t>(&factory::create))},
      {"create", vtable_index(static_cast<create_t>(&factory::create))},
  });
}

}  // namespace
