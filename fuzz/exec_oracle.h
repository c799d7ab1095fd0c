#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

#include "qalo/wallet/wallet/local_api.h"

namespace qalo::fuzz {

// Runs `exec` (a plug-in's command interpreter) on the input as the rest of a
// command line, with a stand-in wallet, and checks the outcome against the
// commands' definition, computed here from the bytes alone: the first word
// (after white space) "info" answers "info TBD." through the wallet and
// leaves the rest unread; "basic" hands exactly the rest of the line to the
// wallet's interpreter; anything else is refused and reaches no wallet.
template <typename Exec>
void check_exec(const std::uint8_t* data, std::size_t size, Exec exec) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  wallet::wallet::local_api api;
  // Half the inputs get a wallet that refuses, so the answer must be passed
  // back as it is, not made up.
  api.answer = size % 2 ? "KO 00001 wallet refused" : nullptr;

  std::istringstream is(line);
  const char* got = exec(is, api);
  is.clear();
  const std::string unread{std::istreambuf_iterator<char>(is.rdbuf()), std::istreambuf_iterator<char>()};

  const char* space = " \t\n\v\f\r";
  const std::size_t begin = std::min(line.find_first_not_of(space), line.size());
  const std::size_t end = std::min(line.find_first_of(space, begin), line.size());
  const std::string word = line.substr(begin, end - begin);
  const std::string rest = line.substr(end);

  if (word == "info") {
    if (got != api.answer || api.ok_texts.size() != 1 || api.ok_texts[0] != "info TBD.") std::abort();
    if (!api.host_commands.empty() || unread != rest) std::abort();
  } else if (word == "basic") {
    if (got != api.answer || !api.ok_texts.empty()) std::abort();
    if (api.host_commands.size() != 1 || api.host_commands[0] != rest) std::abort();
  } else {
    if (!got || std::strcmp(got, "KO 10918 Invalid command") != 0) std::abort();
    if (!api.ok_texts.empty() || !api.host_commands.empty() || unread != rest) std::abort();
  }
}

}  // namespace qalo::fuzz
