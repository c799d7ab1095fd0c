/*
 * Checks which texts `judge` leaves in the base's state members and when it leaves them alone. A
 * probe subclass opens those members, so that a test can set a starting state, call `judge` and
 * compare all three values at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "fan2fan/business.h"
#include "fan2fan/protocol.h"

namespace {

using qalo::trader::r2r::fan2fan::business_t;
using qalo::trader::r2r::fan2fan::protocol;

// Shows the base's state members, which only subclasses can reach.
struct state_probe : protocol {
  using protocol::protocol;
  using protocol::next_state_text;
  using protocol::trade_state_num;
  using protocol::trade_state_text;
};

class Judge : public testing::Test {
 protected:
  void expect_state(std::uint32_t num, const std::string& text, const std::string& next) {
    EXPECT_EQ(probe_.trade_state_num, num);
    EXPECT_EQ(probe_.trade_state_text, text);
    EXPECT_EQ(probe_.next_state_text, next);
  }
  business_t business_;
  // Declared after business_, which it refers to: members are destroyed in reverse order, so the
  // protocol goes first.
  state_probe probe_{business_};
};

TEST_F(Judge, SpanishForEsAndThenNothingChanges) {
  probe_.judge("es");
  expect_state(1, "Habla.", "Chatea.");
  probe_.judge("en");
  probe_.judge("");
  expect_state(1, "Habla.", "Chatea.");
  // An empty record means that none of the three calls reached the base's `judge`.
  EXPECT_TRUE(probe_.base_calls().empty());
}

TEST_F(Judge, EnglishForEveryOtherCode) {
  for (const char* lang : {"ES", "e", "es-ES", "es_ES", "", "en", " es"}) {
    SCOPED_TRACE(lang);
    // One probe serves the whole loop. Moving it off state 1 makes each `judge` do its work;
    // otherwise every pass after the first would return early and prove nothing.
    probe_.trade_state_num = 7;
    probe_.judge(lang);
    expect_state(1, "Talk to peer.", "Chat with another fan.");
  }
}

TEST_F(Judge, ReplacesTheTextsWholeFromAnyOtherState) {
  probe_.trade_state_num = 2;
  probe_.trade_state_text = "old text";
  probe_.next_state_text = "older text";
  probe_.judge("es");
  expect_state(1, "Habla.", "Chatea.");
}

TEST_F(Judge, StateAlreadyJudgedKeepsWhateverTextsItHas) {
  probe_.trade_state_num = 1;
  probe_.trade_state_text = "kept";
  probe_.judge("es");
  // The empty next text is the member's initial value, untouched because `judge` returned before
  // setting anything.
  expect_state(1, "kept", "");
  EXPECT_EQ(probe_.trade_state_(), 1u);
}

}  // namespace
