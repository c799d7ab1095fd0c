/*
 * Holds what a running command works with and provides, step by step, what its entry declares it
 * needs. The constructor settles the home, usage_problems() starts the list of problems, and
 * ready() either reports that list or takes the lock, reads the profile and clients and starts the
 * issuer. Later steps build on earlier ones, since the issuer is made from the store, the paths
 * and the profile.
 */
#include "qalo-invoice/commands/command_context.h"

#include <utility>

#include "qalo-invoice/input/environment.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/home/directory_store.h"

namespace qalo::invoice_tool {

issue_settings issuing_as(bool svg_only, einvoice_syntax syntax) {
  issue_settings settings;
  settings.mode = svg_only ? render_mode::svg_only : render_mode::pdf;
  settings.syntax = syntax;
  return settings;
}

// `command` is kept by reference and must outlive the context. The body reads args_, as `args` has
// been moved from. A given --home wins even when empty: it then leaves the paths unset, and the
// environment is not asked.
command_context::command_context(const command_def& command, std::unique_ptr<command_args> args,
                                 std::vector<std::string> refusals, std::ostream& out_, std::ostream& err_)
    : out(out_), err(err_), command_(command), args_(std::move(args)), refusals_(std::move(refusals)) {
  if (command_.needs.home) {
    std::string home = args_->home ? *args_->home : home_from_environment();
    if (!home.empty()) use_home(home);
  }
}

// Members go in reverse order of declaration: the issuer first, then the lock, then the store and
// paths they were made from.
command_context::~command_context() = default;

// Belongs before ready(), whose lock and issuer are made from the store and paths set here.
void command_context::use_home(const std::string& home) {
  paths_.emplace(home);
  store_ = std::make_unique<directory_store>(*paths_);
}

std::vector<std::string> command_context::usage_problems() const {
  std::vector<std::string> problems;
  if (command_.needs.home && !paths_) problems.push_back(std::string("missing --home (or ") + home_variable + ")");
  std::vector<std::string> arguments = argument_problems();
  problems.insert(problems.end(), arguments.begin(), arguments.end());
  return problems;
}

std::vector<std::string> command_context::argument_problems() const {
  // Qualified because the member of the same name hides the free function.
  return invoice_tool::argument_problems(command_.arguments, args_->positional);
}

int command_context::bad_usage(const std::vector<std::string>& problems) const {
  return usage_error(err, command_.name, problems);
}

std::optional<int> command_context::ready(std::vector<std::string> problems, const need_checks& before) {
  problems.insert(problems.end(), refusals_.begin(), refusals_.end());
  if (!problems.empty()) return bad_usage(problems);
  if (provided_) return std::nullopt;
  // Set before the steps run, so a call after a failed one would return nullopt without trying
  // again: a command must end on the first status it gets.
  provided_ = true;
  const command_needs& needs = command_.needs;
  auto checked = [&before](need next) { return before ? before(next) : std::nullopt; };
  if (auto status = checked(need::lock)) return status;
  // lock_by, when set, picks the lock from the arguments and overrides the fixed `lock`.
  const lock_need mode = needs.lock_by ? needs.lock_by(*args_) : needs.lock;
  if (mode != lock_need::none && !lock(mode == lock_need::shared ? lock_mode::shared : lock_mode::exclusive)) {
    return failure_status();
  }
  if (auto status = checked(need::profile)) return status;
  if (needs.profile && !read_profile()) return exit_failed;
  if (auto status = checked(need::clients)) return status;
  // The clients are there already when the command called read_clients() in its own checks; the
  // file is then not read twice.
  if (needs.clients && !clients_ && read_clients() == nullptr) return exit_failed;
  if (auto status = checked(need::issuer)) return status;
  // Last, because needs.issuer is handed this context and may look at what the steps before
  // provided.
  if (needs.issuer) {
    const issue_settings settings = needs.issuer(*this);
    issuer_ = std::make_unique<invoice_tool::issuer>(*store_, *paths_, settings.mode, profile_);
    issuer_->set_einvoice(settings.syntax);
    if (!issuer_->start(err)) return failure_status();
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
  result<std::unique_ptr<store_lock>> locked = store_->lock(mode, waiting_line(err));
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

// The pointer leads into clients_, which is filled once and lasts as long as the context. A failed
// read leaves it empty, so another call tries again.
const client_book* command_context::read_clients() {
  if (clients_) return &*clients_;
  result<client_book> book = store_->load_clients();
  if (!book.ok()) {
    report(err, book.error());
    return nullptr;
  }
  clients_ = std::move(book).value();
  return &*clients_;
}

}  // namespace qalo::invoice_tool
