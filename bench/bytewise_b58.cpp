#include "bytewise_b58.h"

#include <vector>

// Each input byte (or digit) is folded into the whole output number so far,
// one small digit at a time: quadratic, with a division per step.

namespace qalo::bench::bytewise_b58 {
namespace {

constexpr char kAlphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// Value of each alphabet character, -1 for any other byte.
struct digit_table {
  signed char value[256];
  digit_table() {
    for (auto& v : value) v = -1;
    for (int i = 0; i < 58; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  }
};
const digit_table kDigits;

// Big-endian digits in base To, sized for the whole result; `length` of them
// (at the end) are in use.
template <unsigned From, unsigned To>
struct number {
  std::vector<unsigned char> digits;
  std::size_t length = 0;

  // number = number * From + digit
  void push(unsigned digit) {
    unsigned carry = digit;
    std::size_t i = 0;
    for (auto it = digits.rbegin(); (carry != 0 || i < length) && it != digits.rend(); ++it, ++i) {
      carry += From * *it;
      *it = static_cast<unsigned char>(carry % To);
      carry /= To;
    }
    length = i;
  }

  // The digits in use, without leading zeros.
  std::vector<unsigned char>::const_iterator begin() const {
    auto it = digits.cbegin() + static_cast<std::ptrdiff_t>(digits.size() - length);
    while (it != digits.cend() && *it == 0) ++it;
    return it;
  }
};

}  // namespace

std::string encode(const std::string& bytes) {
  std::size_t zeros = 0;
  while (zeros < bytes.size() && bytes[zeros] == '\0') ++zeros;
  // log(256) / log(58) < 1.38 digits per byte.
  number<256, 58> n{std::vector<unsigned char>((bytes.size() - zeros) * 138 / 100 + 1)};
  for (std::size_t p = zeros; p < bytes.size(); ++p) n.push(static_cast<unsigned char>(bytes[p]));
  std::string out(zeros, kAlphabet[0]);
  for (auto it = n.begin(); it != n.digits.cend(); ++it) out.push_back(kAlphabet[*it]);
  return out;
}

std::string decode_string(const std::string& word) {
  std::size_t ones = 0;
  while (ones < word.size() && word[ones] == kAlphabet[0]) ++ones;
  // log(58) / log(256) < 0.733 bytes per digit.
  number<58, 256> n{std::vector<unsigned char>((word.size() - ones) * 733 / 1000 + 1)};
  for (std::size_t p = ones; p < word.size(); ++p) {
    const int value = kDigits.value[static_cast<unsigned char>(word[p])];
    if (value < 0) return std::string();
    n.push(static_cast<unsigned>(value));
  }
  std::string out(ones, '\0');
  out.append(n.begin(), n.digits.cend());
  return out;
}

}  // namespace qalo::bench::bytewise_b58
