/*
 * Compares generated help with whole expected texts, so that a single blank out of place fails,
 * and then checks the real command table. The layout tests use a made-up command from sample,
 * which keeps them independent of changes to the real commands. The last two tests read
 * all_commands(): one holds the README's usage block to it, the other checks that its names are
 * unique and its entries filled in.
 */
#include "qalo-invoice/cli/help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "qalo-invoice/commands/commands.h"

namespace qalo::invoice_tool {
namespace {

// Fills the `run` field; building help text does not call it.
int no_run(command_context&) { return 0; }

// A small table with each layout the help knows: an option whose name and
// value fill the column, a description over two lines, a bare option, and
// variables in a column or after the text.
command_def sample(env_layout env) {
  command_def c;
  c.name = "send";
  c.summary = "send the invoices";
  c.usage = "[--to ADDRESS] [--dry-run]";
  c.description = "Sends each invoice.\n";
  option_entry to = option_of("to", "ADDRESS", "where they go", nullptr);
  // This is the one option with a variable, so the two layouts differ in its line alone.
  to.env = "SEND_TO";
  option_entry dry_run = option_of("dry-run", "", "only say what would be sent", nullptr);
  dry_run.letter = 'n';
  // "  --really-long-name VALUE" is 26 characters against a column of 21, which forces the break,
  // and its help has a second line to indent.
  c.options = {to, option_of("really-long-name", "VALUE", "first line\nsecond line", nullptr), dry_run};
  c.epilogue = "Nothing is sent twice.\n";
  c.run = no_run;
  c.env = env;
  return c;
}

// The variable follows the text in brackets, and the short form "-n, " stands before the long name
// without shifting the description.
TEST(HelpText, VariablesAfterTheDescription) {
  EXPECT_EQ(help_text(sample(env_layout::after)),
            "Usage: qalo-invoice send [--to ADDRESS] [--dry-run]\n"
            "Sends each invoice.\n"
            "\n"
            "  --to ADDRESS       where they go (default $SEND_TO)\n"
            "  --really-long-name VALUE\n"
            "                     first line\n"
            "                     second line\n"
            "  -n, --dry-run      only say what would be sent\n"
            "\n"
            "Nothing is sent twice.\n");
}

// "where they go" is 13 characters and is padded to 32, so SEND_TO starts 53 characters into the
// line. Options without a variable get no trailing blanks.
TEST(HelpText, VariablesInAColumn) {
  EXPECT_EQ(options_text(sample(env_layout::column)),
            "  --to ADDRESS       where they go                   SEND_TO\n"
            "  --really-long-name VALUE\n"
            "                     first line\n"
            "                     second line\n"
            "  -n, --dry-run      only say what would be sent\n");
}

// The options are still declared here, so it is `list_options` that hides them. The expected text
// also shows that no blank separator lines are left behind.
TEST(HelpText, OptionsLeftOutAndNoEpilogue) {
  command_def command = sample(env_layout::after);
  command.list_options = false;
  command.epilogue.clear();
  EXPECT_EQ(help_text(command), "Usage: qalo-invoice send [--to ADDRESS] [--dry-run]\nSends each invoice.\n");
}

// "  send [--to ADDRESS] [--dry-run]" is 33 characters, past the summary column of 23, so its
// summary moves to the next line while that of "ls" stays beside it.
TEST(ToolHelp, ListsEachCommandWithItsUsage) {
  command_def longer = sample(env_layout::after);
  command_def shorter = sample(env_layout::after);
  shorter.name = "ls";
  shorter.usage = "[DIR]";
  shorter.summary = "list";
  EXPECT_EQ(tool_help_text({&shorter, &longer}),
            "Usage: qalo-invoice COMMAND [OPTION]...\n"
            "Issues, renders and lists the invoices of an invoice home.\n"
            "\n"
            "Commands:\n"
            "  ls [DIR]             list\n"
            "  send [--to ADDRESS] [--dry-run]\n"
            "                       send the invoices\n"
            "\n"
            "Run 'qalo-invoice help COMMAND' or 'qalo-invoice COMMAND --help' for the\n"
            "options of a command, 'qalo-invoice --version' for the version.\n"
            "A FILE given as '-' is read from standard input.\n"
            "Exit status: 0 done, 1 some work failed, 2 bad usage (nothing done),\n"
            "129, 130 or 143 stopped by SIGHUP, SIGINT or SIGTERM: a batch after the\n"
            "invoices in hand, a run waiting for the home's lock with nothing written.\n");
}

// The README's synopsis is the table's.
TEST(Synopsis, TheReadmeShowsTheTablesUsageLines) {
  std::ifstream file(QALO_README);
  ASSERT_TRUE(file);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The heading, the blank line and the opening fence have to match exactly; a restyled README
  // fails here before any usage is compared.
  const std::string start = "### SYNOPSIS\n\n```text\n";
  std::size_t begin = readme.find(start);
  ASSERT_NE(begin, std::string::npos);
  begin += start.size();
  // Searching from past the opening fence finds the closing one. The text between them includes
  // the last line end, as synopsis_text does.
  std::size_t end = readme.find("```\n", begin);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(readme.substr(begin, end - begin), synopsis_text(all_commands()));
}

// The table itself: every command can be found by its name, runs, and has
// its options spelled once.
TEST(CommandTable, NamesAndOptionsAreUnique) {
  for (const command_def* command : all_commands()) {
    // Comparing addresses catches a repeated name: one lookup cannot return two different entries,
    // so at least one of the pair fails.
    EXPECT_EQ(find_command(command->name), command) << command->name;
    EXPECT_NE(command->run, nullptr) << command->name;
    EXPECT_FALSE(command->summary.empty()) << command->name;
    for (std::size_t i = 0; i < command->options.size(); ++i) {
      // Starting at i + 1 compares each pair once and no option with itself: four options make six
      // comparisons. Long names are compared, letters are not.
      for (std::size_t j = i + 1; j < command->options.size(); ++j) {
        EXPECT_NE(command->options[i].name, command->options[j].name) << command->name;
      }
    }
  }
  EXPECT_EQ(find_command("nothing"), nullptr);
}

}  // namespace
}  // namespace qalo::invoice_tool
