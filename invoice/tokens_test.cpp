/*
 * Covers the two steps that fill a template: replacing tokens in a text and turning amounts into
 * money texts. replace_token is called directly on table rows, whereas money is seen through
 * generate_svg, using a template that consists of the subtotal token alone. The rendered file is
 * then exactly the money text, which starts with the UTF-8 bytes of the pound sign and a blank.
 */
#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <string>

#include "invoice/invoice.h"
#include "invoice/test_home.h"

namespace qalo::bz {
namespace {

TEST(ReplaceToken, ReplacesEveryOccurrenceLeftToRight) {
  using namespace std::string_literals;
  // std::string members instead of C strings, so that rows with null bytes keep their full length.
  struct {
    std::string text, token, value, result;
  } const cases[] = {
      {"a<:X:>b", "<:X:>", "V", "aVb"},
      {"<:X:>mid<:X:>", "<:X:>", "V", "VmidV"},
      {"<:X:><:X:>", "<:X:>", "V", "VV"},
      {"a<:X:>b<:X:>", "<:X:>", "", "ab"},
      {"<:X:>", "<:X:>", "<:Y:>", "<:Y:>"},
      // A value holding its own token is inserted once per occurrence.
      {"<:X:>-<:X:>", "<:X:>", "[<:X:>]", "[<:X:>]-[<:X:>]"},
      {"<:X:>", "<:X:>", "<:X:><:X:>", "<:X:><:X:>"},
      {"aaa", "aa", "b", "ba"},
      // Near misses next to a match, a match flush with the end, a
      // one-byte token, and a text shorter than the token.
      {"<:X<:X:>", "<:X:>", "V", "<:XV"},
      {"<:X>:>x<:X:>", "<:X:>", "V", "<:X>:>xV"},
      {"a<b<", "<", "[]", "a[]b[]"},
      {"<:X:", "<:X:>", "V", "<:X:"},
      {"<:x:> <:X :>", "<:X:>", "V", "<:x:> <:X :>"},
      {"\xff\xc3(\0<:X\r\n"s, "<:X:>", "V", "\xff\xc3(\0<:X\r\n"s},
      {"", "<:X:>", "V", ""},
      {"a\0<:X:>\0b"s, "<:X:>", "\0"s, "a\0\0\0b"s},
      // An empty token matches nothing.
      {"abc", "", "V", "abc"},
  };
  const invoice r;
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\" token \"" + c.token + "\" value \"" + c.value + "\"");
    // Works on a copy because the rows are const and replace_token edits its text in place. The
    // search goes on behind the inserted value: "aaa" with "aa" to "b" gives "ba", and a value
    // that holds its own token does not loop.
    std::string text = c.text;
    r.replace_token(text, c.token, c.value);
    EXPECT_EQ(text, c.result);
  }
}

// Money texts are seen where they are used: in the rendered template.
class MoneyText : public testing::invoice_home {
 protected:
  void SetUp() override {
    // The base SetUp has to run first, as it creates the directory that the template is written
    // into.
    invoice_home::SetUp();
    init_home();
    testing::write_file(inv() + "/template.svg", "<:SUBTOTAL:>");
  }
  std::string money(double amount) {
    invoice r;
    r.subtotal = amount;
    EXPECT_TRUE(r.generate_svg());
    return testing::read_file(r.outbox_path(".svg"));
  }
};

TEST_F(MoneyText, ExactAmountsInTheStreamsDefaultForm) {
  struct {
    double amount;
    const char* text;
  } const cases[] = {
      {12.5, "\xC2\xA3 12.5"}, {100, "\xC2\xA3 100"}, {1234.5, "\xC2\xA3 1234.5"},
      {0, "\xC2\xA3 0"},       {-0.0, "\xC2\xA3 -0"}, {-5.25, "\xC2\xA3 -5.25"},
      {999999, "\xC2\xA3 999999"}, {0.0001, "\xC2\xA3 0.0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(money(c.amount), c.text);
  }
}

// Amounts get at most 15 significant digits. That hides the binary error of 0.1 + 0.2 and turns
// 123456789012345678 into 123456789012346 followed by three zeros.
TEST_F(MoneyText, NeverRoundedNorScientific) {
  struct {
    double amount;
    const char* text;
  } const cases[] = {
      {1000000, "\xC2\xA3 1000000"},
      {1234567.891, "\xC2\xA3 1234567.891"},
      {99.999999, "\xC2\xA3 99.999999"},
      {999999.4, "\xC2\xA3 999999.4"},
      {-1234567.891, "\xC2\xA3 -1234567.891"},
      {12345.67, "\xC2\xA3 12345.67"},
      {0.1 + 0.2, "\xC2\xA3 0.3"},
      {1.0 / 3, "\xC2\xA3 0.333333333333333"},
      {0.00001, "\xC2\xA3 0.00001"},
      {-0.000012345, "\xC2\xA3 -0.000012345"},
      {1e-20, "\xC2\xA3 0.00000000000000000001"},
      {1e20, "\xC2\xA3 100000000000000000000"},
      {123456789012345678.0, "\xC2\xA3 123456789012346000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(money(c.amount), c.text);
  }
}

TEST_F(MoneyText, NotANumberAndInfinities) {
  EXPECT_EQ(money(std::numeric_limits<double>::quiet_NaN()), "\xC2\xA3 nan");
  EXPECT_EQ(money(std::numeric_limits<double>::infinity()), "\xC2\xA3 inf");
  EXPECT_EQ(money(-std::numeric_limits<double>::infinity()), "\xC2\xA3 -inf");
}

// Digits grouped by threes with '.', decimal comma.
struct grouped_comma : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST_F(MoneyText, FollowsTheGlobalLocale) {
  // global() returns the previous locale, which is needed for the way back. The new locale owns
  // the facet.
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new grouped_comma));
  struct {
    double amount;
    const char* text;
  } const cases[] = {
      {1234.5, "\xC2\xA3 1.234,5"},
      {999.25, "\xC2\xA3 999,25"},
      {1234567.891, "\xC2\xA3 1.234.567,891"},
      {-1000000, "\xC2\xA3 -1.000.000"},
      {0.00001, "\xC2\xA3 0,00001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(money(c.amount), c.text);
  }
  // The global locale belongs to the whole process, so later tests would format with commas if it
  // stayed.
  std::locale::global(before);
}

}  // namespace
}  // namespace qalo::bz
