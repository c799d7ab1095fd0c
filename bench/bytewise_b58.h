#pragma once
#include <string>

// The common byte-at-a-time Base58 codec (same alphabet and zero rule as the
// library's), kept only as the yardstick for the library's codec.
namespace qalo::bench::bytewise_b58 {

std::string encode(const std::string& bytes);
// "" for a word holding a character outside the alphabet, as the library.
std::string decode_string(const std::string& word);

}  // namespace qalo::bench::bytewise_b58
