#pragma once
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/home/home_lock.h"
#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/issue/issuing.h"
#include "qalo-invoice/seller/profile.h"

namespace qalo::invoice_tool {

// What a command runs with: its arguments as its options filled them, the
// home's paths, and what it needs of the home, each got once. Every step
// that can fail reports its one line on `err` and returns false (or null);
// the command then returns exit_failed.
class command_context {
 public:
  command_context(const command_def& command, std::unique_ptr<command_args> args, std::vector<std::string> refusals,
                  std::ostream& out, std::ostream& err);

  std::ostream& out;
  std::ostream& err;

  // The command's own arguments.
  template <class Args>
  const Args& args() const {
    return static_cast<const Args&>(*args_);
  }

  // The usage problems found so far: the missing home, when the command
  // needs one and neither --home nor the variable gives it. The command
  // adds its own after them.
  std::vector<std::string> usage_problems() const;

  // Once the command's own checks are done: reports `problems` and the
  // options' refused values after them as a usage error (exit_usage), or,
  // when there are none, provides what the command declared it needs
  // (exit_failed when one of them fails). nullopt when the command goes on.
  std::optional<int> ready(std::vector<std::string> problems);

  // Reports `line` (report()) and returns exit_failed: how a command ends
  // when the home's state stops it.
  int fail(std::string_view line) const;

  // Reports `line` (report()) and returns exit_usage: how a command ends
  // when what it was given does not fit what the home holds (a date before
  // what it would reverse), with nothing written.
  int refuse(std::string_view line) const;

  // The home: the one given, or the one set with use_home().
  const home_paths& paths() const { return *paths_; }
  void use_home(const std::string& home) { paths_.emplace(home); }

  // Takes the home's lock, held until the context goes.
  bool lock(lock_mode mode);
  // Reads the seller profile (load_home_profile()); profile() then holds it.
  bool read_profile();
  const seller_profile& profile() const { return profile_; }
  // Starts issuing into the home with the profile read: takes the lock and
  // reads the ledger (issuer::start()). Null when it could not start.
  issuer* start_issuing(render_mode mode, einvoice_syntax syntax);

 private:
  const command_def& command_;
  std::unique_ptr<command_args> args_;
  std::vector<std::string> refusals_;
  std::optional<home_paths> paths_;
  std::unique_ptr<home_lock> lock_;
  seller_profile profile_;
  std::unique_ptr<issuer> issuer_;
};

}  // namespace qalo::invoice_tool
