#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/home/clients.h"
#include "qalo-invoice/home/home_lock.h"
#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/issue/issuing.h"
#include "qalo-invoice/seller/profile.h"

namespace qalo::invoice_tool {

// How a command's issuer issues (command_needs::issuer).
struct issue_settings {
  render_mode mode = render_mode::pdf;
  einvoice_syntax syntax = einvoice_syntax::none;
};

// The settings of a command that issues PDFs, or SVGs only (--svg-only),
// with e-invoices of `syntax`.
issue_settings issuing_as(bool svg_only, einvoice_syntax syntax);

// The steps of what the context provides, in their order (command_needs).
enum class need { lock, profile, clients, issuer };

// The command's own work that must come before a step of what it needs
// (reading its batch file before the profile, its refusals of what the
// profile shows before the issuer takes the lock), handed each step, in
// order, whether the command needs it or not: the exit status when the
// command ends there, nullopt when it goes on.
using need_checks = std::function<std::optional<int>(need next)>;

// What a command runs with: its arguments as its options filled them, the
// home's store and paths, and what it declared it needs of the home, each
// got once. The ledger, payments, clients, counter, snapshots and lock are
// the store's (store()), so that a command works on any kind of home; the
// paths (paths()) stay for what is not the store's: the profile and
// template.svg the user edits, the outbox and the PDFs, SVGs and e-invoices
// rendered into it (they are outputs, made again from the ledger), init's
// making of the directory, and the names of files that messages give.
// Every step that can fail reports its one line on `err` and returns false
// (or null); the command then returns exit_failed.
class command_context {
 public:
  command_context(const command_def& command, std::unique_ptr<command_args> args, std::vector<std::string> refusals,
                  std::ostream& out, std::ostream& err);
  ~command_context();

  std::ostream& out;
  std::ostream& err;

  // The command the context runs.
  const command_def& command() const { return command_; }

  // The command's own arguments.
  template <class Args>
  const Args& args() const {
    return static_cast<const Args&>(*args_);
  }

  // The usage problems found so far: the missing home, when the command
  // needs one and neither --home nor the variable gives it, then those of
  // its positional arguments (argument_problems()). The command adds its
  // own after them.
  std::vector<std::string> usage_problems() const;

  // The problems of the positional arguments against what the command
  // declared of them (command_def::arguments).
  std::vector<std::string> argument_problems() const;

  // Reports `problems` alone, without the options' refused values, as a
  // usage error: how a command ends whose arguments are told wrong before
  // anything else is looked at (exit_usage).
  int bad_usage(const std::vector<std::string>& problems) const;

  // Once the command's own checks are done: reports `problems` and the
  // options' refused values after them as a usage error (exit_usage), or,
  // when there are none, provides what the command declared it needs, in
  // the order of command_needs, each step after `before` has passed it
  // (exit_failed, or failure_status() for the lock and the issuer, when
  // one of them fails). nullopt when the command goes on. Called again, it
  // only reports: what is needed is provided once.
  std::optional<int> ready(std::vector<std::string> problems, const need_checks& before = nullptr);

  // Reports `line` (report()) and returns exit_failed: how a command ends
  // when the home's state stops it.
  int fail(std::string_view line) const;

  // Reports `line` (report()) and returns exit_usage: how a command ends
  // when what it was given does not fit what the home holds (a date before
  // what it would reverse), with nothing written.
  int refuse(std::string_view line) const;

  // The home: the one given, or the one set with use_home().
  const home_paths& paths() const { return *paths_; }
  void use_home(const std::string& home);
  // The home's store: the directory store of the home given.
  home_store& store() { return *store_; }
  const home_store& store() const { return *store_; }

  // What ready() provided, as the command declared it needs them.
  const seller_profile& profile() const { return profile_; }
  const client_book& clients() const { return *clients_; }
  invoice_tool::issuer& issuer() const { return *issuer_; }

  // Reads the client file sooner, for a command whose checks of its
  // arguments look a client up (the store's load_clients()); ready() then keeps
  // what it read. Null, the reason reported, when it cannot be read.
  const client_book* read_clients();

  // The client the command's arguments name, once its checks found it
  // (issue --client, or the client of its --from file); null before.
  const client_entry* client() const { return client_ ? &*client_ : nullptr; }
  void use_client(const client_entry& client) { client_ = client; }

  // Takes the home's lock (the store's lock()), held until the context
  // goes: for a command that reads the home before it knows whether it
  // writes (client add).
  bool lock(lock_mode mode);

 private:
  bool read_profile();

  const command_def& command_;
  std::unique_ptr<command_args> args_;
  std::vector<std::string> refusals_;
  bool provided_ = false;
  std::optional<home_paths> paths_;
  std::unique_ptr<home_store> store_;
  std::unique_ptr<store_lock> lock_;
  seller_profile profile_;
  std::optional<client_book> clients_;
  std::optional<client_entry> client_;
  std::unique_ptr<invoice_tool::issuer> issuer_;
};

}  // namespace qalo::invoice_tool
