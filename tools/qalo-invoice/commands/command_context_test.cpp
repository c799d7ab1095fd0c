#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "home_fixture.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/commands/command_context.h"

// What the context provides once a command's usage is good: each need in
// its order, each after the command's own step before it, once.
namespace qalo::invoice_tool {
namespace {

using testing::invoice_home;

class Ready : public invoice_home {
 protected:
  // A command needing all there is but the lock, which its issuer takes;
  // the client file when `clients`.
  static command_def probe(bool clients) {
    command_def command;
    command.name = "probe";
    command.needs.home = true;
    command.needs.profile = true;
    command.needs.clients = clients;
    command.needs.issuer = [](const command_context&) { return issuing_as(true, einvoice_syntax::none); };
    return command;
  }

  std::unique_ptr<command_context> context_of(const command_def& command, std::vector<std::string> refusals = {}) {
    auto args = std::make_unique<command_args>();
    args->home = home();
    return std::make_unique<command_context>(command, std::move(args), std::move(refusals), out_, err_);
  }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(invoice_dir() + "/" + name) << text;
  }

  std::ostringstream out_, err_;
};

TEST_F(Ready, ProvidesEachNeedAfterTheStepBeforeItOnce) {
  const command_def command = probe(true);
  std::unique_ptr<command_context> context = context_of(command);
  std::vector<need> steps;
  // What each step writes is what the need after it reads.
  auto before = [&](need next) {
    steps.push_back(next);
    if (next == need::profile) write("profile", "trading_name = Written Before\n");
    if (next == need::clients) write("clients", "[acme]\nname = Acme Ltd\n");
    return std::optional<int>();
  };
  ASSERT_EQ(context->ready({}, before), std::nullopt) << err_.str();
  EXPECT_EQ(steps, (std::vector<need>{need::lock, need::profile, need::clients, need::issuer}));
  EXPECT_EQ(context->profile().trading_name, "Written Before");
  ASSERT_NE(context->clients().find("acme"), nullptr);
  EXPECT_EQ(context->clients().find("acme")->name, "Acme Ltd");

  // Once provided, a second call only reports.
  steps.clear();
  EXPECT_EQ(context->ready({}, before), std::nullopt);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(context->ready({"later"}, before), exit_usage);
  EXPECT_EQ(err_.str(), "qalo-invoice: later\nTry 'qalo-invoice probe --help'.\n");
}

// Usage problems, then the refused option values, are told before any
// step; a step or a need that fails ends it there.
TEST_F(Ready, StopsAtTheFirstProblem) {
  const command_def command = probe(true);
  std::vector<need> steps;
  auto record = [&steps](std::optional<int> status_at_profile) {
    return [&steps, status_at_profile](need next) {
      steps.push_back(next);
      return next == need::profile ? status_at_profile : std::nullopt;
    };
  };

  EXPECT_EQ(context_of(command, {"--x: bad"})->ready({"missing FILE"}, record(std::nullopt)), exit_usage);
  EXPECT_EQ(err_.str(), "qalo-invoice: missing FILE\nqalo-invoice: --x: bad\nTry 'qalo-invoice probe --help'.\n");
  EXPECT_TRUE(steps.empty());

  EXPECT_EQ(context_of(command)->ready({}, record(7)), 7);
  EXPECT_EQ(steps, (std::vector<need>{need::lock, need::profile}));

  // A client file that cannot be read stops it before the issuer; it is
  // not read when the arguments do not ask for it.
  write("clients", "not a section\n");
  steps.clear();
  err_.str("");
  EXPECT_EQ(context_of(command)->ready({}, record(std::nullopt)), exit_failed);
  EXPECT_EQ(steps, (std::vector<need>{need::lock, need::profile, need::clients}));
  EXPECT_NE(err_.str(), "");
  steps.clear();
  EXPECT_EQ(context_of(probe(false))->ready({}, record(std::nullopt)), std::nullopt);
  EXPECT_EQ(steps, (std::vector<need>{need::lock, need::profile, need::clients, need::issuer}));
}

}  // namespace
}  // namespace qalo::invoice_tool
