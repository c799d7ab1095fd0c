#pragma once
#include <string>

namespace qalo::fuzz {

// The codec's alphabet, spelled out here so the targets check the codec
// against its documentation rather than against itself.
inline bool is_b58_word(const std::string& word) {
  static const std::string alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
  return word.find_first_not_of(alphabet) == std::string::npos;
}

}  // namespace qalo::fuzz
