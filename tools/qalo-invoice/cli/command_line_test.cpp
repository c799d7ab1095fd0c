/*
 * Runs parse_command_line() on an invented command, send, and checks where the values, refusals,
 * help and error texts end up. send_command() binds its options to the fields of send_args,
 * parse() collects what one run produced, and the tests compare that. Two further tests look at
 * the tool's real command table and at how choices are spelled out.
 */
#include "qalo-invoice/cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "qalo-invoice/commands/commands.h"

namespace qalo::invoice_tool {
namespace {

// The field types differ so that several forms of to_field() are used: dry_run is a flag, to is a
// list, and via and copies are read by functions of their own.
struct send_args : command_args {
  bool dry_run = false;
  std::string via;
  std::vector<std::string> to;
  std::optional<int> copies;
};

// Stores the text before judging it, so via holds a refused value too.
std::string read_via(const std::string& text, std::string& via) {
  via = text;
  return text == "post" || text == "email" || text == "fax" ? "" : "'" + text + "' is not post, email or fax";
}

std::string read_copies(const std::string& text, std::optional<int>& copies) {
  // Only digits get as far as std::stoi, which would throw on a text such as "many"; a refused
  // text leaves copies as it was.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return "'" + text + "' is not a count";
  copies = std::stoi(text);
  return "";
}

int no_run(command_context&) { return 0; }

const command_def& send_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "send";
    c.summary = "send the invoices";
    c.usage = "[--to ADDRESS]... [--copies N] [--dry-run] FILE";
    c.description = "Sends each invoice.\n";
    option_entry to = option_of("to", "ADDRESS", "where they go", to_field(&send_args::to));
    to.max_count = 2;
    option_entry dry_run = option_of("dry-run", "", "only say what would be sent", to_field(&send_args::dry_run));
    dry_run.letter = 'n';
    // std::function is spelled out because to_field() deduces the field's type from its parse
    // parameter too, and a plain function does not match that.
    option_entry via = option_of("via", "HOW", "how they go", to_field(&send_args::via, std::function(read_via)));
    via.choices = "post email fax";
    c.options = {to, option_of("copies", "N", "how many", to_field(&send_args::copies, std::function(read_copies))),
                 dry_run, via};
    c.run = no_run;
    return c;
  }();
  return command;
}

// args has to be a send_args, since the setters cast the command_args they are given down to it
// without a check.
struct parsed {
  std::optional<int> status;
  send_args args;
  std::vector<std::string> refusals;
  std::string out, err;
};

parsed parse(const std::vector<std::string>& words) {
  parsed result;
  std::ostringstream out, err;
  result.status = parse_command_line(send_command(), words, out, err, result.args, result.refusals);
  result.out = out.str();
  result.err = err.str();
  return result;
}

TEST(CommandLine, EachValueGoesToItsField) {
  // Covers the letter form, a value after a blank and after "=", and a positional argument between
  // options; --to comes twice, the most its max_count allows.
  parsed p = parse({"-n", "--to", "a", "f.tsv", "--copies=3", "--to", "b"});
  EXPECT_EQ(p.status, std::nullopt);
  EXPECT_TRUE(p.args.dry_run);
  EXPECT_EQ(p.args.to, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p.args.copies, 3);
  EXPECT_EQ(p.args.positional, (std::vector<std::string>{"f.tsv"}));
  EXPECT_EQ(p.refusals, std::vector<std::string>{});
}

// The reason a value is refused is named by its option; the command goes on
// to add its own problems before all are reported.
TEST(CommandLine, ARefusedValueIsNamedByItsOption) {
  parsed p = parse({"--copies", "many"});
  EXPECT_EQ(p.status, std::nullopt);
  EXPECT_EQ(p.refusals, std::vector<std::string>{"--copies: 'many' is not a count"});
  EXPECT_EQ(p.err, "");
}

// A refused value of an option with choices names the nearest choice, when
// one is near; a value of no choices gets no guess.
TEST(CommandLine, ARefusedChoiceNamesTheNearest) {
  // --v is taken for --via, the only option of this command that starts with v.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--via", "emial"}, "--via: 'emial' is not post, email or fax; did you mean 'email'?"},
      {{"--via=pst"}, "--via: 'pst' is not post, email or fax; did you mean 'post'?"},
      {{"--v", "Fax"}, "--via: 'Fax' is not post, email or fax; did you mean 'fax'?"},
      {{"--via", "pigeon"}, "--via: 'pigeon' is not post, email or fax"},
      {{"--copies", "tow"}, "--copies: 'tow' is not a count"},
  };
  for (const auto& [words, refusal] : cases) {
    parsed p = parse(words);
    EXPECT_EQ(p.status, std::nullopt);
    EXPECT_EQ(p.refusals, std::vector<std::string>{refusal});
  }
}

TEST(CommandLine, HelpAndParseErrorsEndTheCommand) {
  // --help ends the command although a bad --copies value stands before it, and no refusal is left
  // for the caller.
  parsed help = parse({"--copies", "many", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 26), "Usage: qalo-invoice send [");
  EXPECT_EQ(help.refusals, std::vector<std::string>{});
  parsed near = parse({"--copis", "2"});
  EXPECT_EQ(near.status, 2);
  EXPECT_EQ(near.err, "qalo-invoice: unknown option '--copis'; did you mean '--copies'?\n");
  parsed twice = parse({"--copies", "1", "--copies", "2"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "qalo-invoice: option '--copies' given more than once\nTry 'qalo-invoice send --help'.\n");
}

// An option without a place for its value would read as never given.
TEST(CommandTable, EveryOptionHasAPlaceForItsValue) {
  for (const command_def* command : all_commands()) {
    // An entry's set is an empty std::function until one is given, and that tests as false.
    for (const option_entry& entry : command->options) EXPECT_TRUE(entry.set) << command->name << " --" << entry.name;
  }
}

TEST(Choices, Spelled) {
  EXPECT_EQ(spelled_choices("cii ubl none"), "cii, ubl or none");
  EXPECT_EQ(spelled_choices("a b"), "a or b");
  EXPECT_EQ(spelled_choices("a"), "a");
}

}  // namespace
}  // namespace qalo::invoice_tool
