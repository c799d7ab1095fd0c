/*
 * Checks parse_options() against one small table: an option given once at most, one allowed three
 * times and a flag. The tests cover the accepted spellings, the end of options, help and the
 * errors. Error texts are compared whole, so a change of wording has to be made here too.
 */
#include "qalo-invoice/options.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

const std::vector<option_def> accepted = {{"home", true, 1}, {"addr", true, 3}, {"svg-only", false, 1}};

TEST(ParseOptions, ValuesSeparateOrJoinedAndPositionals) {
  // The joined value is split at its first '=' only, the empty value of the second --addr is kept,
  // and the lone "-" is positional.
  parse_result r = parse_options({"--home", "/h", "file", "--addr=a=b", "--addr", "", "--svg-only", "-"}, accepted);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.last("home"), "/h");
  EXPECT_EQ(r.options.values.at("addr"), (std::vector<std::string>{"a=b", ""}));
  EXPECT_TRUE(r.options.has("svg-only"));
  EXPECT_FALSE(r.options.help);
  EXPECT_EQ(r.options.positional, (std::vector<std::string>{"file", "-"}));
}

TEST(ParseOptions, DoubleDashEndsOptions) {
  // After the "--" even "-h" is a plain word, so help stays false.
  parse_result r = parse_options({"--", "--home", "-h"}, accepted);
  ASSERT_EQ(r.error, "");
  EXPECT_FALSE(r.options.has("home"));
  EXPECT_FALSE(r.options.help);
  EXPECT_EQ(r.options.positional, (std::vector<std::string>{"--home", "-h"}));
}

TEST(ParseOptions, HelpAnywhere) {
  for (const char* flag : {"--help", "-h"}) {
    // The flag follows a complete option; straight after "--home" it would be taken as that
    // option's value.
    parse_result r = parse_options({"--home", "/h", flag}, accepted);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.options.help) << flag;
  }
}

struct error_case {
  std::vector<std::string> args;
  std::string error;
};

TEST(ParseOptions, Errors) {
  // An unknown name is refused before its value is looked at, so both spellings of --colour give
  // the same text.
  const error_case cases[] = {
      {{"--colour", "red"}, "unknown option '--colour'"},
      {{"--colour=red"}, "unknown option '--colour'"},
      {{"--home"}, "option '--home' needs a value"},
      {{"--svg-only=yes"}, "option '--svg-only' takes no value"},
      {{"--home", "a", "--home=b"}, "option '--home' given more than once"},
      {{"--addr", "1", "--addr", "2", "--addr", "3", "--addr", "4"}, "option '--addr' given more than 3 times"},
  };
  for (const error_case& c : cases) EXPECT_EQ(parse_options(c.args, accepted).error, c.error) << c.error;
}

}  // namespace
}  // namespace qalo::invoice_tool
