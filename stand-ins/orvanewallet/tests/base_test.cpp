// The plug-ins' tests read what the base versions record; these cases keep
// that record honest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "qalo/wallet/trader/business.h"
#include "qalo/wallet/trader/trader_protocol.h"
#include "qalo/wallet/wallet/local_api.h"

namespace {

using qalo::wallet::trader::business_t;
using qalo::wallet::trader::trader_protocol;
using qalo::wallet::wallet::local_api;
using ::testing::ElementsAre;

// The least that makes business_t instantiable: the pure operations are stubbed and init is left
// to the base, which is what gets tested. The stub homedir and set_label give the tests access to
// the protected home and label.
struct plain_business : business_t {
  void register_factories(factories_t&) override {}
  std::string homedir() const override { return home; }
  create_result_t create_protocol() override { return {nullptr, nullptr}; }
  void list_protocols(std::ostream&) const override {}
  bool invert(qalo::wallet::trader::protocol_selection_t&) const override { return false; }
  void published_protocols(protocols_t&, bool) const override {}
  void exec_help(const std::string&, std::ostream&) const override {}
  const char* exec(std::istream&, local_api&) override { return nullptr; }
  void set_label(const std::string& text) { label = text; }
};

TEST(BaseBusiness, InitRecordsAndTakesHome) {
  plain_business business;
  business_t::factories_t registry;
  business.set_label("seen");
  EXPECT_EQ(business.init("/h", registry), nullptr);
  EXPECT_EQ(business.homedir(), "/h");
  // The refused call changes nothing in home, which stays "/h", but it is still the second entry
  // in init_calls().
  EXPECT_STREQ(business.init("", registry), "KO 29110 Home directory not given.");
  EXPECT_EQ(business.homedir(), "/h");
  ASSERT_EQ(business.init_calls().size(), 2u);
  EXPECT_EQ(business.init_calls()[0].label, "seen");
  EXPECT_EQ(business.init_calls()[0].home, "/h");
  EXPECT_EQ(business.init_calls()[0].registry, &registry);
  EXPECT_EQ(business.init_calls()[1].home, "");
}

TEST(BaseProtocol, ExecTakesTheRestOfTheStreamAndAnswersTheWallet) {
  local_api api;
  api.answer = "KO 99999 wallet says no";
  std::istringstream is("first  second\nthird");
  // Takes the "f" off first, to show that exec starts at the current position and not at the
  // beginning of the text.
  is.get();
  // EXPECT_EQ on two char pointers compares addresses, so exec must return the very pointer held
  // in api.answer, not just an equal text.
  EXPECT_EQ(trader_protocol::exec(is, api), api.answer);
  EXPECT_THAT(api.host_commands, ElementsAre("irst  second\nthird"));
  EXPECT_TRUE(api.ok_texts.empty());
}

TEST(BaseProtocol, RecordsCallsAndRoundTripsItsBlob) {
  plain_business business;
  trader_protocol protocol(business);
  qalo::wallet::engine::peer_t peer;
  trader_protocol::blob_t payload{1, 2, 3};
  EXPECT_EQ(protocol.trading_msg(peer, 7, std::move(payload)), nullptr);
  // The code appears in decimal in the record below: 0x1234 is 4660.
  EXPECT_EQ(protocol.push_payload(0x1234), (trader_protocol::blob_t{0x34, 0x12}));
  qalo::gov::io::blob_writer_t writer;
  protocol.to_blob(writer);
  qalo::gov::io::blob_reader_t reader(writer.bytes);
  EXPECT_EQ(protocol.from_blob(reader), nullptr);
  // The first from_blob used up the four bytes that to_blob wrote, so this one finds none left.
  EXPECT_STREQ(protocol.from_blob(reader), "KO 50301 Blob too short.");
  EXPECT_EQ(&protocol.business(), &business);
  // The match is exact in order and number. The failed from_blob counts, while the accessor
  // business() leaves no line.
  EXPECT_THAT(protocol.base_calls(),
              ElementsAre("trading_msg 7 3", "push_payload 4660", "to_blob", "from_blob", "from_blob"));
}

TEST(BaseProtocol, ReservedCodeTextHasTheErrorForm) {
  // regex_match has to cover the whole text: "KO", a space, five digits, one space, then a message
  // that does not start with a space.
  EXPECT_TRUE(std::regex_match(trader_protocol::KO_29100, std::regex("KO [0-9]{5} [^ ].*")))
      << trader_protocol::KO_29100;
}

}  // namespace
