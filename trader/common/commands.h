#pragma once
#include <istream>
#include <ostream>
#include <string>

#include "qalo/wallet/trader/trader_protocol.h"
#include "qalo/wallet/wallet/local_api.h"

// The command words that every trade protocol here understands.
namespace qalo::trader::r2r {

// Runs the command word at the front of `is`. "info" answers through the
// wallet; "basic" hands the rest of the stream to the wallet's own
// interpreter; any other word, or none, is refused and the rest of the
// stream stays unread.
inline const char* exec_command(std::istream& is, wallet::wallet::local_api& api) {
  std::string word;
  is >> word;
  if (word == "info") return api.push_OK("info TBD.");
  if (word == "basic") return wallet::trader::trader_protocol::exec(is, api);
  return "KO 10918 Invalid command";
}

// Writes the wallet's commands as sub-commands of "basic", then "info".
inline void exec_command_help(const std::string& prefix, std::ostream& os) {
  wallet::trader::trader_protocol::exec_help(prefix + "basic ", os);
  os << prefix << "info\n";
}

}  // namespace qalo::trader::r2r
