#pragma once
#include <array>
#include <cstdint>

namespace qalo::gov::crypto::b58::detail {

inline constexpr char kAlphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// Value of each alphabet character, -1 for any other byte.
constexpr std::array<std::int8_t, 256> make_reverse() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 58; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
inline constexpr std::array<std::int8_t, 256> kReverse = make_reverse();

// True when every byte of [p, p + n) is an alphabet character.
inline bool all_in_alphabet(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (kReverse[static_cast<unsigned char>(p[i])] < 0) return false;
  return true;
}

}  // namespace qalo::gov::crypto::b58::detail
