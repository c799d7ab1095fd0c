// What both plug-ins do alike, run against each: the business operations
// other than registration, the protocol's identity, its commands, its
// message-code limit and the operations it hands to the base.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fan2fan/business.h"
#include "fan2fan/protocol.h"
#include "games/protocol.h"
#include "games/tests/concrete_business.h"
#include "qalo/wallet/wallet/local_api.h"

namespace {

using qalo::wallet::engine::peer_t;
using qalo::wallet::trader::protocol_selection_t;
using qalo::wallet::trader::trader_protocol;
using qalo::wallet::wallet::local_api;
using ::testing::ElementsAre;
using blob_t = trader_protocol::blob_t;

// The traits type for one plug-in: the tests take the classes to run and the texts to expect from
// it as `TypeParam`. A further plug-in needs a struct with these same six members and a place in
// the `both` list. `shown` has to stay `name`, one blank, then `role`.
struct fan2fan_plugin {
  using business = qalo::trader::r2r::fan2fan::business_t;
  using protocol = qalo::trader::r2r::fan2fan::protocol;
  // Serves as the protocol's name, as the first half of its selection pair and as the last part of
  // the home directory.
  static constexpr const char* name = "fan2fan";
  static constexpr const char* role = "fan";
  // Differs from `name` here, so a business that passed its protocol name to the base's init would
  // fail the label check for this plug-in.
  static constexpr const char* label = "bank";
  // Written by list_protocols (then a newline), dump and list_trades_bit
  // (then a blank).
  static constexpr const char* shown = "fan2fan fan";
};

// The business comes from the test headers instead of the plug-in's own, while the protocol is the
// plug-in's own class. Label and name are equal here.
struct games_plugin {
  using business = qalo::trader::r2r::games::testing::concrete_business;
  using protocol = qalo::trader::r2r::games::protocol;
  static constexpr const char* name = "games";
  static constexpr const char* role = "player";
  static constexpr const char* label = "games";
  static constexpr const char* shown = "games player";
};

// GoogleTest builds a new fixture for each test and plug-in, so the calls recorded in `business_`
// and `api_` start empty every time. As the base class depends on the type parameter, test bodies
// must reach its members through `this->` or `TestFixture::`.
template <typename Plugin>
class Plugins : public testing::Test {
 protected:
  using business_t = typename Plugin::business;
  using protocol = typename Plugin::protocol;

  // Runs the command line `input` through the protocol's interpreter;
  // `rest` gets what stays unread.
  const char* exec(const std::string& input, std::string* rest = nullptr) {
    std::istringstream is(input);
    // The interpreter is called on the class, so command tests need no protocol object; what it
    // does shows only in the answer, the unread input and the records of `api_`.
    const char* answer = protocol::exec(is, api_);
    if (rest != nullptr) {
      // The buffer iterator copies raw characters without skipping blanks, so `rest` shows exactly
      // where reading stopped, as in "  \n more".
      is.clear();
      *rest = std::string(std::istreambuf_iterator<char>(is), {});
    }
    return answer;
  }

  // Protocols keep referring to this object, as `business()` shows. Tests create them as locals,
  // so they are gone before the fixture is.
  business_t business_;
  typename business_t::factories_t registry_;
  // Stands in for the wallet: it records texts in `ok_texts` and command remainders in
  // `host_commands`, and returns `answer`, which gives null until a test sets it.
  local_api api_;
};

using both = testing::Types<fan2fan_plugin, games_plugin>;
TYPED_TEST_SUITE(Plugins, both);

TYPED_TEST(Plugins, InitReplacesTheLabelThenCallsTheBase) {
  EXPECT_EQ(this->business_.init("/h", this->registry_), nullptr);
  // The base's answer comes back unchanged, errors included.
  EXPECT_STREQ(this->business_.init("", this->registry_), "KO 29110 Home directory not given.");
  // The refused init with the empty home is recorded too, hence two calls.
  const auto& calls = this->business_.init_calls();
  // An ASSERT, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    EXPECT_EQ(call.label, TypeParam::label);
    EXPECT_EQ(call.registry, &this->registry_);
  }
  EXPECT_EQ(calls[0].home, "/h");
  EXPECT_EQ(calls[1].home, "");
  EXPECT_TRUE(this->registry_.empty());
}

// The path is plain concatenation of home, "/" and name, with no tidying: "/w/" gives a double
// slash and "w/./x" keeps its dot.
TYPED_TEST(Plugins, HomedirJoinsWithOneSlash) {
  const std::string name = TypeParam::name;
  struct {
    const char* home;
    std::string dir;
  } const cases[] = {
      {"/w", "/w/" + name},
      {"/w/", "/w//" + name},
      {"w/./x", "w/./x/" + name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home);
    // The same business is initialised again for each case, so a later home must replace the
    // earlier one.
    this->business_.init(c.home, this->registry_);
    EXPECT_EQ(this->business_.homedir(), c.dir);
  }
}

// Init is not called here, so this covers the home a new business starts with.
TYPED_TEST(Plugins, HomedirOfAnEmptyHomeStartsWithTheSlash) {
  EXPECT_EQ(this->business_.homedir(), std::string("/") + TypeParam::name);
}

TYPED_TEST(Plugins, ListProtocolsAppendsOneLine) {
  std::ostringstream os;
  os << "before|";
  this->business_.list_protocols(os);
  EXPECT_EQ(os.str(), std::string("before|") + TypeParam::shown + "\n");
}

TYPED_TEST(Plugins, InvertRecognisesOnlyItsOwnSelection) {
  const std::string name = TypeParam::name, role = TypeParam::role;
  std::string capitalised = name;
  // ASCII arithmetic on the first letter, 'f' to 'F' or 'g' to 'G', to show that matching is
  // case-sensitive.
  capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
  // Picks the last row of the table, the other plug-in's valid pair, which this one must refuse.
  const bool games = name == "games";
  struct {
    std::string name, role;
    bool inverted;
  } const cases[] = {
      {name, role, true},
      {name, role + "s", false},
      {name.substr(0, name.size() - 1), role, false},
      {capitalised, role, false},
      {name, "", false},
      {"", role, false},
      {"", "", false},
      {role, name, false},
      {games ? "fan2fan" : "games", games ? "fan" : "player", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + "/" + c.role);
    protocol_selection_t selection{std::string(c.name), std::string(c.role)};
    EXPECT_EQ(this->business_.invert(selection), c.inverted);
    // The selection stays as it was even when accepted, since both sides of a trade have the same
    // role.
    EXPECT_EQ(selection.first, c.name);
    EXPECT_EQ(selection.second, c.role);
  }
}

// Entries already in the list are kept, duplicates are not filtered out, and the flag makes no
// difference to what is added.
TYPED_TEST(Plugins, PublishedProtocolsAppendsEveryTime) {
  typename TestFixture::business_t::protocols_t protocols;
  protocols.emplace_back("other", "side");
  this->business_.published_protocols(protocols, true);
  this->business_.published_protocols(protocols, false);
  const protocol_selection_t own{TypeParam::name, TypeParam::role};
  EXPECT_THAT(protocols, ElementsAre(protocol_selection_t{"other", "side"}, own, own));
}

TYPED_TEST(Plugins, CreateProtocolMakesANewOneEachTime) {
  const auto [error1, first] = this->business_.create_protocol();
  const auto [error2, second] = this->business_.create_protocol();
  // The caller owns the returned protocols. Taking them over before the first check means that a
  // failing ASSERT, which leaves the test at once, does not leak them.
  const std::unique_ptr<trader_protocol> own1(first), own2(second);
  EXPECT_EQ(error1, nullptr);
  EXPECT_EQ(error2, nullptr);
  ASSERT_NE(first, nullptr);
  // Both objects are still alive here, so equal addresses could only mean the same object.
  EXPECT_NE(first, second);
  EXPECT_NE(dynamic_cast<typename TestFixture::protocol*>(first), nullptr);
  EXPECT_EQ(&first->business(), &this->business_);
}

TYPED_TEST(Plugins, IdentityAndDisplayTexts) {
  typename TestFixture::protocol protocol(this->business_);
  EXPECT_STREQ(protocol.get_name(), TypeParam::name);
  EXPECT_STREQ(protocol.rolestr(), TypeParam::role);
  EXPECT_STREQ(protocol.peer_rolestr(), TypeParam::role);
  EXPECT_EQ(protocol.factory_id(), (protocol_selection_t{TypeParam::name, TypeParam::role}));
  std::ostringstream dump, bit;
  protocol.dump(dump);
  protocol.list_trades_bit(bit);
  EXPECT_EQ(dump.str(), TypeParam::shown);
  EXPECT_EQ(bit.str(), std::string(TypeParam::shown) + " ");
  // None of the calls above may be passed on to the base, which would have recorded them.
  EXPECT_TRUE(protocol.base_calls().empty());
}

TYPED_TEST(Plugins, InfoAnswersThroughTheWallet) {
  EXPECT_EQ(this->exec("info"), nullptr);
  EXPECT_THAT(this->api_.ok_texts, ElementsAre("info TBD."));

  this->api_.answer = "KO 99901 wallet refused";
  std::string rest;
  // Blanks before the word are skipped, and reading stops right after "info", leaving the blanks
  // behind it unread.
  EXPECT_EQ(this->exec(" \t info  \n more", &rest), this->api_.answer);
  EXPECT_EQ(rest, "  \n more");
  // The second text is there although the wallet answered with an error: the text is handed over
  // first and the wallet's answer is returned as it is.
  EXPECT_THAT(this->api_.ok_texts, ElementsAre("info TBD.", "info TBD."));
  EXPECT_TRUE(this->api_.host_commands.empty());
}

TYPED_TEST(Plugins, BasicHandsTheRestToTheWallet) {
  this->api_.answer = "KO 99902 wallet interpreter";
  EXPECT_EQ(this->exec("basic show x"), this->api_.answer);
  EXPECT_EQ(this->exec("  basic"), this->api_.answer);
  // The remainder is passed on with its leading blank; with nothing after the word it is an empty
  // string, and the wallet is still called.
  EXPECT_THAT(this->api_.host_commands, ElementsAre(" show x", ""));
  EXPECT_TRUE(this->api_.ok_texts.empty());
}

TYPED_TEST(Plugins, OtherWordsAreInvalidAndReadNoFurther) {
  // Covers wrong case, shortened and lengthened words, an unknown word, and input with no word at
  // all.
  for (const char* input : {"Info x", "INFO x", "inf x", "infos x", "info. x", "Basic x", "BASIC x", "basi x",
                            "basicx x", "help x", "", "   ", " \t\n "}) {
    SCOPED_TRACE(input);
    std::string rest;
    EXPECT_STREQ(this->exec(input, &rest), "KO 10918 Invalid command");
    // Only rows with a word have a remainder to compare: the bad word itself is consumed, " x" is
    // not.
    if (std::string(input).find(" x") != std::string::npos) {
      EXPECT_EQ(rest, " x");
    }
  }
  EXPECT_TRUE(this->api_.ok_texts.empty());
  EXPECT_TRUE(this->api_.host_commands.empty());
}

// The prefix goes in front of each line, the base's included, and the business must write the same
// text as the protocol.
TYPED_TEST(Plugins, ExecHelpShowsTheBaseUnderBasicThenInfo) {
  struct {
    const char* prefix;
    const char* help;
  } const cases[] = {{"  ", "  basic show\n  info\n"}, {"", "basic show\ninfo\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    std::ostringstream os;
    TestFixture::protocol::exec_help(c.prefix, os);
    EXPECT_EQ(os.str(), c.help);
    std::ostringstream through_business;
    this->business_.exec_help(c.prefix, through_business);
    EXPECT_EQ(through_business.str(), c.help);
  }
}

TYPED_TEST(Plugins, BusinessExecIsTheProtocols) {
  this->api_.answer = "KO 99903 wallet";
  std::istringstream info("info"), basic("basic  rest"), other("nope");
  EXPECT_EQ(this->business_.exec(info, this->api_), this->api_.answer);
  EXPECT_EQ(this->business_.exec(basic, this->api_), this->api_.answer);
  EXPECT_STREQ(this->business_.exec(other, this->api_), "KO 10918 Invalid command");
  EXPECT_THAT(this->api_.ok_texts, ElementsAre("info TBD."));
  // Both blanks after "basic" survive, so the business passes the stream on without reading from
  // it first.
  EXPECT_THAT(this->api_.host_commands, ElementsAre("  rest"));
}

// 299 is the last code the base gets to see and 300 the first refused; 65535 is the largest a
// 16-bit code can hold.
TYPED_TEST(Plugins, MessageCodesFrom300AreRefused) {
  struct {
    std::uint16_t code;
    bool to_base;
  } const cases[] = {{0, true}, {299, true}, {300, false}, {301, false}, {65535, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // A new protocol per case keeps the recorded calls to that case alone.
    typename TestFixture::protocol protocol(this->business_);
    peer_t peer;
    blob_t payload{1, 2, 3};
    const char* answer = protocol.trading_msg(peer, c.code, std::move(payload));
    if (c.to_base) {
      EXPECT_EQ(answer, nullptr);
      // The record holds the code and then the payload's size, 3 bytes.
      EXPECT_THAT(protocol.base_calls(), ElementsAre("trading_msg " + std::to_string(c.code) + " 3"));
      EXPECT_TRUE(payload.empty());  // the base took it
    } else {
      EXPECT_EQ(answer, trader_protocol::KO_29100);
      EXPECT_TRUE(protocol.base_calls().empty());
      // `std::move` is only a cast, so a refused message leaves the caller's payload whole.
      EXPECT_EQ(payload, (blob_t{1, 2, 3}));
    }
  }
}

TYPED_TEST(Plugins, PayloadsFrom300AreEmpty) {
  typename TestFixture::protocol protocol(this->business_);
  // The base's answer is the code, low byte first: 299 is 1 * 256 + 43, which gives 0x2b, 0x01.
  EXPECT_EQ(protocol.push_payload(299), (blob_t{0x2b, 0x01}));
  EXPECT_EQ(protocol.push_payload(300), blob_t{});
  EXPECT_EQ(protocol.push_payload(65535), blob_t{});
  // Codes from 300 are answered without asking the base.
  EXPECT_THAT(protocol.base_calls(), ElementsAre("push_payload 299"));
}

TYPED_TEST(Plugins, ForwardedOperationsReachTheBase) {
  using protocol_t = typename TestFixture::protocol;
  qalo::wallet::trader::ch_t ch;
  peer_t peer;
  // Shared by all cases, so the help texts pile up in table order; reordering the first three rows
  // changes the text expected at the end.
  std::ostringstream os;
  struct {
    const char* call;
    std::function<void(protocol_t&)> run;
  } const cases[] = {
      {"help_online >", [&](protocol_t& p) { p.help_online(">", os); }},
      {"help_onoffline >", [&](protocol_t& p) { p.help_onoffline(">", os); }},
      {"help_show >", [&](protocol_t& p) { p.help_show(">", os); }},
      {"exec_online go", [&](protocol_t& p) { EXPECT_FALSE(p.exec_online(peer, "go", ch)); }},
      {"exec_offline go", [&](protocol_t& p) { EXPECT_FALSE(p.exec_offline("go", ch)); }},
      {"requires_online go", [&](protocol_t& p) { EXPECT_FALSE(p.requires_online("go")); }},
      {"blob_size", [&](protocol_t& p) { EXPECT_EQ(p.blob_size(), 4u); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    protocol_t protocol(this->business_);
    c.run(protocol);
    // Exactly one base call per operation, with its arguments unchanged.
    EXPECT_THAT(protocol.base_calls(), ElementsAre(c.call));
  }
  EXPECT_EQ(os.str(), ">online\n>onoffline\n>show\n");
}

TYPED_TEST(Plugins, SerialisedFormIsTheBasesAlone) {
  typename TestFixture::protocol protocol(this->business_);
  qalo::gov::io::blob_writer_t writer;
  protocol.to_blob(writer);
  // A new protocol writes only the base's four bytes; anything the plug-in added of its own would
  // make this longer.
  EXPECT_EQ(writer.bytes, (blob_t{0, 0, 0, 0}));
  const blob_t stored{7, 0, 0, 0};
  qalo::gov::io::blob_reader_t reader(stored);
  EXPECT_EQ(protocol.from_blob(reader), nullptr);
  qalo::gov::io::blob_writer_t again;
  protocol.to_blob(again);
  EXPECT_EQ(again.bytes, stored);
  // Has to come before the `blob_size` call below, which the base records as well.
  EXPECT_THAT(protocol.base_calls(), ElementsAre("to_blob", "from_blob", "to_blob"));
  qalo::gov::io::readable& as_readable = protocol;
  qalo::gov::io::writable& as_writable = protocol;
  // The id is asked for through each interface in turn, and must be 0 both for reading and for
  // writing.
  EXPECT_EQ(as_readable.serial_id(), 0);
  EXPECT_EQ(as_writable.serial_id(), 0);
  EXPECT_EQ(as_writable.blob_size(), 4u);
}

}  // namespace
