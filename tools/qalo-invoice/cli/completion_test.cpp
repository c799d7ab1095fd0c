#include "qalo-invoice/cli/completion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "qalo-invoice/commands/commands.h"
#include "qalo/test_support/files.h"
#include "qalo/test_support/process.h"
#include "qalo/test_support/temp_dir.h"
#include "qalo/test_support/terminal.h"

namespace qalo::invoice_tool {
namespace {

// What the installed completion offers for the command line `words`, split
// as bash splits it ("--format=j" is "--format" "=" "j"), the last being
// the word under the cursor: bash-completion and the built script sourced
// into bash and asked as bash asks it, one offer a line.
std::string completions(const std::vector<std::string>& words, const std::vector<std::string>& env = {}) {
  std::string line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool joined = i > 0 && (words[i] == "=" || words[i - 1] == "=");
    line += (i == 0 || joined ? "" : " ") + words[i];
  }
  std::string script = "source \"$1\"; source \"$2\"; COMP_LINE=$3; COMP_POINT=${#COMP_LINE}; shift 3; "
                       "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _qalo_invoice; "
                       "printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::vector<std::string> argv = {"bash", "--norc", "--noprofile", "-c", script, "bash",
                                   QALO_BASH_COMPLETION, QALO_INVOICE_COMPLETION, line};
  argv.insert(argv.end(), words.begin(), words.end());
  test_support::process_options options;
  options.env = env;
  options.drop_env_prefixes = {"QALO_INVOICE_"};
  test_support::process_result r = test_support::run_process(argv, options);
  EXPECT_EQ(r.failure, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return r.out;
}

TEST(BashCompletion, OffersWhatTheTableHolds) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"qalo-invoice", "i"}, "init\nissue\n"},
      {{"qalo-invoice", "h"}, "help\n"},
      {{"qalo-invoice", "issue", "--v"}, "--vat\n--vat-rate\n"},
      {{"qalo-invoice", "--v"}, "--version\n"},
      {{"qalo-invoice", "help", "re"}, "render\nrefund\n"},
      {{"qalo-invoice", "help", "ren"}, "render\n"},
      {{"qalo-invoice", "help", "render", ""}, "\n"},
      {{"qalo-invoice", "list", "--f"}, "--format\n--from\n"},
      {{"qalo-invoice", "batch", "--home", "h", "--a"}, "--again\n"},
      {{"qalo-invoice", "check", "--h"}, "--home\n--help\n"},
      {{"qalo-invoice", "list", "--format", ""}, "table\ntsv\ncsv\njson\n"},
      {{"qalo-invoice", "list", "--home", "h", "--p"}, "--paid\n"},
      {{"qalo-invoice", "o"}, "owed\n"},
      {{"qalo-invoice", "owed", "--format", "t"}, "table\ntsv\n"},
      {{"qalo-invoice", "list", "--format", "=", ""}, "table\ntsv\ncsv\njson\n"},
      {{"qalo-invoice", "list", "--format", "=", "t"}, "table\ntsv\n"},
      {{"qalo-invoice", "issue", "--einvoice", "u"}, "ubl\n"},
      {{"qalo-invoice", "batch", "--einvoice", "=", "n"}, "none\n"},
      {{"qalo-invoice", "init", "h", "--einvoice-syntax", "c"}, "cii\n"},
      {{"qalo-invoice", "batch", "--home", "--e"}, "--einvoice\n"},
      {{"qalo-invoice", "batch", "-j"}, "-j\n"},
      {{"qalo-invoice", "profile", ""}, "show\nset\n"},
      {{"qalo-invoice", "profile", "--home", "h", "s"}, "show\nset\n"},
      {{"qalo-invoice", "profile", "set", "vat"}, "vat_number\n"},
      {{"qalo-invoice", "profile", "--home=h", "set", "bu"}, "buyer_country\n"},
      {{"qalo-invoice", "profile", "set", "einvoice_syntax", "u"}, "ubl\n"},
      // Values of no fixed few, and words past the declared ones: bash's
      // own file name completion takes over.
      {{"qalo-invoice", "profile", "--home", "s"}, "\n"},
      {{"qalo-invoice", "profile", "set", "email", "a"}, "\n"},
      {{"qalo-invoice", "profile", "show", "s"}, "\n"},
      {{"qalo-invoice", "list", "--home", "=", "--f"}, "\n"},
      {{"qalo-invoice", "batch", "ord"}, "\n"},
      {{"qalo-invoice", "unknown", "--h"}, "\n"},
  };
  for (const auto& [words, offers] : cases) {
    std::ostringstream line;
    for (const std::string& word : words) line << word << ' ';
    EXPECT_EQ(completions(words), offers) << line.str();
  }
}

TEST(BashCompletion, EveryCommandOffersEachOfItsOptions) {
  for (const command_def* command : all_commands()) {
    std::string expected;
    for (const option_entry& entry : command->options) expected += "--" + std::string(entry.name) + "\n";
    expected += "--help\n";
    EXPECT_EQ(completions({"qalo-invoice", std::string(command->name), "--"}), expected) << command->name;
  }
}

// Client keys are read from the client file of the home the line names,
// or else the environment's, as the tool would read it.
TEST(BashCompletion, OffersTheHomesClientKeys) {
  test_support::temp_dir home;
  test_support::temp_dir other;
  ASSERT_TRUE(home.ok() && other.ok());
  std::filesystem::create_directory(home.path() + "/invoice");
  std::filesystem::create_directory(other.path() + "/invoice");
  ASSERT_TRUE(test_support::write_file(home.path() + "/invoice/clients",
                                       "# ours\n[acme]\nname = Acme [Leeds]\n  [ bolt-2 ]\r\nname = B\n"));
  ASSERT_TRUE(test_support::write_file(other.path() + "/invoice/clients", "[other]\nname = O\n"));
  const std::string env = "QALO_INVOICE_HOME=" + other.path();
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"qalo-invoice", "issue", "--home", home.path(), "--client", ""}, "acme\nbolt-2\n"},
      {{"qalo-invoice", "issue", "--client", "b"}, ""},
      {{"qalo-invoice", "client", "--home", home.path(), "show", "b"}, "bolt-2\n"},
      {{"qalo-invoice", "client", "--home", home.path(), "set", ""}, "acme\nbolt-2\n"},
      {{"qalo-invoice", "client", "s"}, "set\nshow\n"},
      {{"qalo-invoice", "client", "--n"}, "--name\n"},
  };
  for (const auto& [words, offers] : cases) {
    EXPECT_EQ(completions(words), offers.empty() ? "\n" : offers) << words.back();
  }
  EXPECT_EQ(completions({"qalo-invoice", "issue", "--client", ""}, {env}), "other\n");
  EXPECT_EQ(completions({"qalo-invoice", "client", "show", "o"}, {env}), "other\n");
}

// The offers as a person sees them: an interactive bash on a terminal, with
// bash-completion and the built script loaded, a partial line typed and
// TAB TAB pressed.
class InteractiveCompletion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok()) << dir_.error();
    // A directory of known files, for the file names bash offers itself.
    ASSERT_TRUE(test_support::write_file(dir_.path() + "/orders.tsv", ""));
    ASSERT_TRUE(test_support::write_file(dir_.path() + "/rc",
                                         "PS1='$ '\n"
                                         "bind 'set bell-style none'\n"
                                         "bind 'set enable-bracketed-paste off'\n"
                                         "source '" QALO_BASH_COMPLETION "'\n"
                                         "source '" QALO_INVOICE_COMPLETION "'\n"
                                         "cd '" + dir_.path() + "'\n"
                                         "echo ready\n"));
    test_support::process_options options;
    options.env = {"TERM=dumb", "INPUTRC=/dev/null", "HISTFILE=/dev/null"};
    shell_ = std::make_unique<test_support::terminal_session>(
        std::vector<std::string>{"bash", "--noprofile", "--rcfile", dir_.path() + "/rc", "-i"}, 200, 50, options);
    shell_->read_until("ready\r\n$ ");
    ASSERT_EQ(shell_->failure(), "");
  }

  // The words listed for the keys `typed`, one a line, and the line as
  // completion left it. The line is then run quoted as the argument of
  // echo, whose output ends the screen to read.
  std::pair<std::string, std::string> offers(const std::string& typed) {
    shell_->type(typed + "\x01" "echo \"<" "\x05" ">\"\r");
    std::string screen = shell_->read_until(">\r\n$ ");
    EXPECT_EQ(shell_->failure(), "") << screen;
    const std::size_t end = screen.size() - 5;
    const std::size_t begin = screen.rfind("\r\n<", end);
    if (begin == std::string::npos) return {};
    std::string line = screen.substr(begin + 3, end - begin - 3);
    // A listing stands between the typed line and the prompt drawn again
    // under it, before the line is run.
    std::string words;
    const std::size_t first_end = screen.find("\r\n");
    const std::size_t again = screen.find("\r\n$ ", first_end);
    if (again < begin) {
      std::istringstream listed(screen.substr(first_end + 2, again - first_end - 2));
      for (std::string word; listed >> word;) words += word + "\n";
    }
    return {words, line};
  }

  test_support::temp_dir dir_;
  std::unique_ptr<test_support::terminal_session> shell_;
};

TEST_F(InteractiveCompletion, TabTabOffersWhatTheTableHolds) {
  struct typed_case {
    std::string typed;
    std::string offers;  // the words listed, sorted as bash lists them
    std::string line;    // the line after completion
  };
  // One TAB completes a word that only one offer begins; TAB TAB lists
  // the offers when there are several.
  const typed_case cases[] = {
      {"qalo-invoice i\t\t", "init\nissue\n", "qalo-invoice i"},
      {"qalo-invoice hel\t", "", "qalo-invoice help "},
      {"qalo-invoice help ren\t", "", "qalo-invoice help render "},
      {"qalo-invoice list --format=\t\t", "csv\njson\ntable\ntsv\n", "qalo-invoice list --format="},
      {"qalo-invoice list --format=j\t", "", "qalo-invoice list --format=json "},
      {"qalo-invoice list --format t\t\t", "table\ntsv\n", "qalo-invoice list --format t"},
      {"qalo-invoice issue --einvoice=u\t", "", "qalo-invoice issue --einvoice=ubl "},
      {"qalo-invoice batch --einvoice \t\t", "cii\nnone\npeppol\nubl\n", "qalo-invoice batch --einvoice "},
      {"qalo-invoice issue --vat\t\t", "--vat\n--vat-rate\n", "qalo-invoice issue --vat"},
      {"qalo-invoice profile s\t\t", "set\nshow\n", "qalo-invoice profile s"},
      {"qalo-invoice profile set trad\t", "", "qalo-invoice profile set trading_name "},
      {"qalo-invoice profile set address_line\t\t", "address_line1\naddress_line2\naddress_line3\naddress_line4\n",
       "qalo-invoice profile set address_line"},
      {"qalo-invoice profile set einvoice_syntax c\t", "", "qalo-invoice profile set einvoice_syntax cii "},
      {"qalo-invoice init --einvoice-syntax=n\t", "", "qalo-invoice init --einvoice-syntax=none "},
      {"qalo-invoice batch ord\t", "", "qalo-invoice batch orders.tsv "},
  };
  for (const typed_case& c : cases) {
    auto [words, line] = offers(c.typed);
    EXPECT_EQ(words, c.offers) << c.typed;
    EXPECT_EQ(line, c.line) << c.typed;
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
