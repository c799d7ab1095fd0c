#include "qalo-invoice/commands/command_context.h"

#include <utility>

#include "qalo-invoice/input/environment.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/stop_signals.h"

namespace qalo::invoice_tool {

command_context::command_context(const command_def& command, std::unique_ptr<command_args> args,
                                 std::vector<std::string> refusals, std::ostream& out_, std::ostream& err_)
    : out(out_), err(err_), command_(command), args_(std::move(args)), refusals_(std::move(refusals)) {
  if (command_.needs.home) {
    std::string home = args_->home ? *args_->home : home_from_environment();
    if (!home.empty()) paths_.emplace(home);
  }
}

std::vector<std::string> command_context::usage_problems() const {
  if (command_.needs.home && !paths_) return {std::string("missing --home (or ") + home_variable + ")"};
  return {};
}

std::optional<int> command_context::ready(std::vector<std::string> problems) {
  problems.insert(problems.end(), refusals_.begin(), refusals_.end());
  if (!problems.empty()) return usage_error(err, command_.name, problems);
  const command_needs& needs = command_.needs;
  if (needs.lock != lock_need::none && !lock(needs.lock == lock_need::shared ? lock_mode::shared : lock_mode::exclusive)) {
    return failure_status();
  }
  return std::nullopt;
}

int command_context::fail(std::string_view line) const {
  report(err, line);
  return exit_failed;
}

int command_context::refuse(std::string_view line) const {
  report(err, line);
  return exit_usage;
}

bool command_context::lock(lock_mode mode) {
  result<std::unique_ptr<home_lock>> locked = lock_home(*paths_, mode, waiting_line(err));
  if (!locked.ok()) {
    report(err, locked.error());
    return false;
  }
  lock_ = std::move(locked).value();
  return true;
}

bool command_context::read_profile() {
  result<seller_profile> read = load_home_profile(paths_->profile);
  if (!read.ok()) {
    report(err, read.error());
    return false;
  }
  profile_ = std::move(read).value();
  return true;
}

issuer* command_context::start_issuing(render_mode mode, einvoice_syntax syntax) {
  issuer_ = std::make_unique<issuer>(*paths_, mode, profile_);
  issuer_->set_einvoice(syntax);
  return issuer_->start(err) ? issuer_.get() : nullptr;
}

}  // namespace qalo::invoice_tool
