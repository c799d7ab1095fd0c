#include "qalo-invoice/cli/completion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "qalo-invoice/commands/commands.h"
#include "qalo/test_support/files.h"
#include "qalo/test_support/process.h"
#include "qalo/test_support/temp_dir.h"

namespace qalo::invoice_tool {
namespace {

// What the installed completion offers for the command line `words`, the
// last being the word under the cursor: the built script sourced into bash
// and asked as bash asks it, one offer a line.
std::string completions(const std::vector<std::string>& words, const std::vector<std::string>& env = {}) {
  std::string script = "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _qalo_invoice; "
                       "printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::vector<std::string> argv = {"bash", "--norc", "--noprofile", "-c", script, "bash", QALO_INVOICE_COMPLETION};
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
      {{"qalo-invoice", "issue", "--v"}, "--vat\n--vat-rate\n"},
      {{"qalo-invoice", "--v"}, "--version\n"},
      {{"qalo-invoice", "help", "re"}, "render\n"},
      {{"qalo-invoice", "list", "--f"}, "--format\n--from\n"},
      {{"qalo-invoice", "batch", "--home", "h", "--a"}, "--again\n"},
      {{"qalo-invoice", "check", "--h"}, "--home\n--help\n"},
      {{"qalo-invoice", "list", "--format", ""}, "table\ntsv\ncsv\njson\n"},
      {{"qalo-invoice", "list", "--home", "h", "--p"}, "--paid\n"},
      {{"qalo-invoice", "o"}, "owed\n"},
      {{"qalo-invoice", "owed", "--format", "t"}, "table\ntsv\n"},
      {{"qalo-invoice", "issue", "--einvoice", "u"}, "ubl\n"},
      {{"qalo-invoice", "batch", "--home", "--e"}, "--einvoice\n"},
      {{"qalo-invoice", "batch", "-j"}, "-j\n"},
      // Not an option: bash's own file name completion takes over.
      {{"qalo-invoice", "batch", "ord"}, "\n"},
      {{"qalo-invoice", "unknown", "--h"}, "\n"},
  };
  for (const auto& [words, offers] : cases) EXPECT_EQ(completions(words), offers) << words.back();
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

}  // namespace
}  // namespace qalo::invoice_tool
