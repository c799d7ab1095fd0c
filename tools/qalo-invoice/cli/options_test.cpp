/*
 * Exercises parse_options() through its results alone: each test gives it an argument list and a
 * table of options, then compares the error text, the values kept, the positionals or the order of
 * names. One table has names only, one local to its test has names that begin one another, and one
 * adds letters. Failing command lines are kept as error_case rows and compared with the whole
 * message, so a change of wording shows up here as much as a change of behaviour.
 */
#include "qalo-invoice/cli/options.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

// "home" shares its first letter with the built-in "help", which the check of "--h" below depends
// on. The limit of 3 on "addr" brings out the message with a number, where a limit of 1 gives
// "more than once".
const std::vector<option_def> accepted = {{"home", true, 1}, {"addr", true, 3}, {"svg-only", false, 1}};

struct error_case {
  std::vector<std::string> args;
  std::string error;
};

TEST(ParseOptions, ValuesSeparateOrJoinedAndPositionals) {
  // Only the first '=' separates name and value, so "--addr=a=b" gives "a=b". The empty argument
  // after the second "--addr" is a value, not a missing one, and "file" does not end the options.
  parse_result r = parse_options({"--home", "/h", "file", "--addr=a=b", "--addr", "", "--svg-only", "-"}, accepted);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.last("home"), "/h");
  EXPECT_EQ(r.options.values.at("addr"), (std::vector<std::string>{"a=b", ""}));
  EXPECT_TRUE(r.options.has("svg-only"));
  EXPECT_FALSE(r.options.help);
  EXPECT_EQ(r.options.positional, (std::vector<std::string>{"file", "-"}));
}

TEST(ParseOptions, DoubleDashEndsOptions) {
  // Without the leading "--", "--home" would take "-h" as its value. The "--" itself is not kept
  // as a positional.
  parse_result r = parse_options({"--", "--home", "-h"}, accepted);
  ASSERT_EQ(r.error, "");
  EXPECT_FALSE(r.options.has("home"));
  EXPECT_FALSE(r.options.help);
  EXPECT_EQ(r.options.positional, (std::vector<std::string>{"--home", "-h"}));
}

TEST(ParseOptions, HelpAnywhere) {
  for (const char* flag : {"--help", "-h"}) {
    parse_result r = parse_options({"--home", "/h", flag}, accepted);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.options.help) << flag;
  }
}

// A beginning of a name stands for the one option it begins, as with
// getopt_long; the value goes under the whole name.
TEST(ParseOptions, BeginningsOfNames) {
  // "vat" is a whole name and also the beginning of "vat-rate", while "einvoice" and "exempt"
  // share just their "e". "vat-rate" may come twice, so two spellings of it can meet in one
  // command line.
  const std::vector<option_def> table = {
      {"vat", true, 1}, {"vat-rate", true, 2}, {"einvoice", true, 1}, {"exempt", true, 1}, {"svg-only", false, 1}};
  struct prefix_case {
    std::vector<std::string> args;
    std::vector<std::string> order;
  };
  // "--vat-" is no longer the whole name "vat", which leaves "vat-rate" alone. "--s" takes no
  // value, so the "--vat=3" after it is read as an option of its own.
  const prefix_case cases[] = {
      {{"--vat", "1"}, {"vat"}},               // whole, though it begins --vat-rate
      {{"--vat-", "1", "--vat-r=2"}, {"vat-rate", "vat-rate"}},
      {{"--ei=cii", "--ex", "R"}, {"einvoice", "exempt"}},
      {{"--s", "--vat=3"}, {"svg-only", "vat"}},
  };
  for (const prefix_case& c : cases) {
    parse_result r = parse_options(c.args, table);
    ASSERT_EQ(r.error, "") << c.args.front();
    EXPECT_EQ(r.options.order, c.order) << c.args.front();
  }
  // Both spellings collect under "vat-rate" in the order given, 5 and then 7.
  parse_result joined = parse_options({"--vat-r", "5", "--ein=ubl", "--vat-rate=7"}, table);
  EXPECT_EQ(joined.options.values.at("vat-rate"), (std::vector<std::string>{"5", "7"}));
  EXPECT_EQ(joined.options.last("einvoice"), "ubl");
  // No name in this table begins with "h", so even "--he" can only mean help.
  for (const char* help : {"--help", "--hel", "--he"}) {
    parse_result r = parse_options({help}, table);
    EXPECT_EQ(r.error, "") << help;
    EXPECT_TRUE(r.options.help) << help;
  }
  // A shortened option that was recognised is reported by its whole name ("--s=yes" names
  // '--svg-only'), an ambiguous or unknown one as typed, without its "=1". "--ein" and
  // "--einvoice" count towards the same limit. The empty name in "--=1" begins every name, yet it
  // is expected to be unknown, not ambiguous.
  const error_case errors[] = {
      {{"--e", "cii"}, "option '--e' is ambiguous; possibilities: '--einvoice' '--exempt'"},
      {{"--v=1"}, "option '--v' is ambiguous; possibilities: '--vat' '--vat-rate'"},
      {{"--vat-rates", "1"}, "unknown option '--vat-rates'"},
      {{"--=1"}, "unknown option '--'"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--ein", "cii", "--einvoice", "ubl"}, "option '--einvoice' given more than once"},
      {{"--s=yes"}, "option '--svg-only' takes no value"},
      {{"--vat-r"}, "option '--vat-rate' needs a value"},
  };
  for (const error_case& c : errors) EXPECT_EQ(parse_options(c.args, table).error, c.error) << c.error;
  // "help" takes part in the ambiguity although it is not in the table, and is listed after the
  // table's names.
  EXPECT_EQ(parse_options({"--h"}, accepted).error, "option '--h' is ambiguous; possibilities: '--home' '--help'");
}

// Options with a letter as well as a name.
const std::vector<option_def> lettered = {{"jobs", true, 1, 'j'}, {"quiet", false, 1, 'q'}, {"home", true, 1}};

TEST(ParseOptions, LettersWithSeparateOrJoinedValues) {
  struct letter_case {
    std::vector<std::string> args;
    std::string jobs;
    std::vector<std::string> positional;
  };
  // "-k" is no accepted letter and so becomes a positional, whereas an unknown "--" name is an
  // error. In the last row "--" comes first, so "-j" sets nothing and last() gives "".
  const letter_case cases[] = {
      {{"-j", "4", "file"}, "4", {"file"}},
      {{"file", "-j16"}, "16", {"file"}},
      {{"-j", "-q"}, "-q", {}},  // a value may start with '-'
      {{"--jobs=2", "-k", "-"}, "2", {"-k", "-"}},
      {{"--", "-j", "3"}, "", {"-j", "3"}},
  };
  for (const letter_case& c : cases) {
    parse_result r = parse_options(c.args, lettered);
    ASSERT_EQ(r.error, "") << c.args.front();
    EXPECT_EQ(r.options.last("jobs"), c.jobs) << c.args.front();
    EXPECT_EQ(r.options.positional, c.positional) << c.args.front();
  }
  parse_result bare = parse_options({"-q"}, lettered);
  EXPECT_EQ(bare.error, "");
  EXPECT_TRUE(bare.options.has("quiet"));
}

TEST(ParseOptions, Errors) {
  const error_case cases[] = {
      {{"--colour", "red"}, "unknown option '--colour'"},
      {{"--colour=red"}, "unknown option '--colour'"},
      {{"--home"}, "option '--home' needs a value"},
      {{"--svg-only=yes"}, "option '--svg-only' takes no value"},
      {{"--home", "a", "--home=b"}, "option '--home' given more than once"},
      {{"--addr", "1", "--addr", "2", "--addr", "3", "--addr", "4"}, "option '--addr' given more than 3 times"},
  };
  for (const error_case& c : cases) EXPECT_EQ(parse_options(c.args, accepted).error, c.error) << c.error;
  // In "-qq" the second "q" is read as a value joined to "-q", not as a second use. The name and
  // the letter share one count, and the message shows the form that went over the limit: '-j'
  // after "--jobs 1".
  const error_case letter_cases[] = {
      {{"-j"}, "option '-j' needs a value"},
      {{"-qq"}, "option '-q' takes no value"},
      {{"-j", "1", "-j2"}, "option '-j' given more than once"},
      {{"--jobs", "1", "-j", "2"}, "option '-j' given more than once"},
  };
  for (const error_case& c : letter_cases) EXPECT_EQ(parse_options(c.args, lettered).error, c.error) << c.error;
}

}  // namespace
}  // namespace qalo::invoice_tool
