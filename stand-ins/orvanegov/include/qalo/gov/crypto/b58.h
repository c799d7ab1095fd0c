#pragma once
#include <string>

namespace qalo::gov::crypto::b58 {

// Base58 with the alphabet
//   123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz
// over arbitrary byte strings. Each leading zero byte becomes one '1', the
// rest is the big-endian number in base 58. The form of "" is "", the form of
// any other string is not empty, and it never holds white space.
std::string encode(const std::string& bytes);

// Inverse of encode: decode_string(encode(s)) == s for every byte string s.
// A word holding any character outside the alphabet decodes to "".
std::string decode_string(const std::string& word);

}  // namespace qalo::gov::crypto::b58
