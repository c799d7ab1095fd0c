#include "qalo-invoice/home/check_word.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "ledger_fixtures.h"
#include "qalo-invoice/home/payments.h"

namespace qalo::invoice_tool {
namespace {

// The CRC-32 of "123456789" is cbf43926, the check value every
// implementation of it gives.
TEST(CheckWord, EndsALineWithTheCrcOfItsContent) {
  const std::pair<std::string, std::string> cases[] = {
      {"123456789", "123456789 %#cbf43926"},
      {"payment id=1 invoice=16671 date=2026-12-20 amount=50.00",
       "payment id=1 invoice=16671 date=2026-12-20 amount=50.00 %#a57ef15a"},
      {"", " %#00000000"},
  };
  for (const auto& [content, line] : cases) {
    EXPECT_EQ(with_check_word(content), line);
    result<std::string> back = line_content(line);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), content);
  }
  // A line without the word, as older versions wrote, is all content.
  for (const char* old : {"123456789", "payment id=1 invoice=16671 date=2026-12-20 amount=50.00 ref=A%23", ""}) {
    result<std::string> back = line_content(old);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), old);
  }
}

TEST(CheckWord, TellsAWordDamagedOrNotMatching) {
  const std::string form = " (%# and 8 lower-case hex digits, the line's last word)";
  const std::pair<std::string, std::string> cases[] = {
      {"123456789 %#cbf439", "its check word is damaged: %#cbf439" + form},
      {"123456789 %#", "its check word is damaged: %#" + form},
      {"123456789 %#cbf439260", "its check word is damaged: %#cbf439260" + form},
      {"123456789 %#CBF43926", "its check word is damaged: %#CBF43926" + form},
      {"123456789 %#cbf4392g", "its check word is damaged: %#cbf4392g" + form},
      {"123456789%#cbf43926", "its check word is damaged: 123456789%#cbf43926" + form},
      {"%#cbf43926", "its check word is damaged: %#cbf43926" + form},
      {"123456789 %#cbf43926 torn", "its check word is damaged: %#cbf43926" + form},
      // A line saved with CR LF: the CR is shown, not sent to the terminal.
      {"123456789 %#cbf43926\r", "its check word is damaged: %#cbf43926\\r" + form},
      {"123456780 %#cbf43926", "its check word does not match its content"},
      {"123456789 %#cbf43927", "its check word does not match its content"},
      {"123456789  %#cbf43926", "its check word does not match its content"},
  };
  for (const auto& [line, reason] : cases) {
    result<std::string> content = line_content(line);
    ASSERT_FALSE(content.ok()) << line;
    EXPECT_EQ(content.error(), reason) << line;
  }
}

// Every line the tool writes in one character changed to a Base58 letter
// or a digit, in two neighbours swapped, in one character dropped, or cut
// within its word, no longer reads: its readers see damage, never another
// event or entry.
TEST(CheckWord, EveryChangeOfOneCharacterOrTwoNeighboursIsDamage) {
  const std::string alphabet = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
  issued_invoice entry = testing::issued_entry(16671, "2026-12-18", "2027-01-17", "Smith & Sons", 100, 20);
  const payment_event paid = testing::payment_of(1, 16671, "2026-12-20", 5000, "BACS 12");
  const payment_event reversal = testing::reversal_of(2, 1, 16671, "2026-12-21");
  using reader = std::function<std::string(const std::string&)>;
  const reader ledger = [](const std::string& line) {
    issued_invoice read;
    return parse_entry(line, read);
  };
  const reader payments = [](const std::string& line) {
    payment_event read;
    return parse_payment_line(line, read);
  };
  const std::pair<std::string, reader> lines[] = {
      {entry_line(entry), ledger},
      {entry_line(void_entry(16672, "render failed")), ledger},
      {payment_line(paid), payments},
      {payment_line(reversal), payments},
  };
  for (const auto& [written, read] : lines) {
    const std::string line = written.substr(0, written.size() - 1);
    SCOPED_TRACE(line);
    ASSERT_EQ(read(line), "");
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < line.size(); ++i) {
      for (char c : alphabet) {
        if (c == line[i]) continue;
        std::string one = line;
        one[i] = c;
        changed.push_back(one);
      }
      changed.push_back(std::string(line).erase(i, 1));
      if (i + 1 < line.size() && line[i] != line[i + 1]) {
        std::string swapped = line;
        std::swap(swapped[i], swapped[i + 1]);
        changed.push_back(swapped);
      }
    }
    // Cut short within its word, the blank before it kept, then the "%".
    for (std::size_t kept = line.rfind(' ') + 2; kept < line.size(); ++kept) changed.push_back(line.substr(0, kept));
    for (const std::string& damaged : changed) EXPECT_NE(read(damaged), "") << damaged;
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
