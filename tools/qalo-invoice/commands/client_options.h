#pragma once
#include <optional>
#include <string>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/home/clients.h"

// What the commands that name a client of the home's client file share.
namespace qalo::invoice_tool {

// --client KEY: the client whose values stand in for those not given.
template <class Args>
option_entry client_option(std::string Args::*field, std::string help) {
  return option_of("client", "KEY", std::move(help), to_field(field));
}

// The completion's words after `previous` (see command_def::completions):
// the keys of the clients of the home the command line names with --home,
// or else the home of the environment, read from its client file.
completion_words client_key_words(std::string_view previous);

// The home's clients (the store's load_clients()); nullopt, with the reason
// reported, when the file cannot be read.
std::optional<client_book> read_home_clients(command_context& context);

// The client `key` of the home's client file, read once for the context
// (command_context::read_clients()), or nullopt once one line has said why
// not and `status` holds the exit status: exit_failed when the file cannot
// be read, exit_usage for a key that is no client's (a bad key, or
// unknown_client()).
std::optional<client_entry> find_home_client(command_context& context, const std::string& key, int& status);

}  // namespace qalo::invoice_tool
