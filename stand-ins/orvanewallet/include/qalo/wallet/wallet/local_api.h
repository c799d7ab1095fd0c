#pragma once
#include <string>
#include <vector>

#include "qalo/wallet/export.h"

namespace qalo::wallet::wallet {

// The wallet as one running command sees it. The stand-in keeps what it is
// given and answers every request with `answer` (null: success), so that a
// test or a fuzz target can build one with no set-up and read both sides.
class QALO_WALLET_API local_api {
 public:
  // Answers the running command with `text`: kept in `ok_texts`.
  const char* push_OK(const std::string& text) const;

  const char* answer{nullptr};
  mutable std::vector<std::string> ok_texts;
  // Each command line handed to the host's own interpreter.
  std::vector<std::string> host_commands;
};

}  // namespace qalo::wallet::wallet
