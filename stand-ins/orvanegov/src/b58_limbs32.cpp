#include "b58_alphabet.h"
#include "b58_forms.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The number is held in 32-bit limbs and converted five base-58 digits at a
// time (58^5 < 2^32), so every pass over the limbs does the work that the
// byte-at-a-time method spreads over twenty.

namespace qalo::gov::crypto::b58::detail {
namespace {

constexpr int kDigitsPerChunk = 5;
constexpr std::uint32_t kChunkBase = 58u * 58u * 58u * 58u * 58u;  // 656356768

constexpr std::uint32_t pow58(int n) {
  std::uint32_t p = 1;
  while (n-- > 0) p *= 58;
  return p;
}

}  // namespace

std::string encode32(const std::string& bytes) {
  const std::size_t n = bytes.size();
  std::size_t zeros = 0;
  while (zeros < n && bytes[zeros] == '\0') ++zeros;

  // Big-endian limbs of the number that follows the leading zeros.
  const std::size_t body = n - zeros;
  std::vector<std::uint32_t> limbs((body + 3) / 4);
  {
    std::size_t pos = zeros;
    std::size_t first = body % 4 ? body % 4 : 4;
    for (std::size_t i = 0; i < limbs.size(); ++i) {
      const std::size_t take = i == 0 ? first : 4;
      std::uint32_t limb = 0;
      for (std::size_t k = 0; k < take; ++k) limb = (limb << 8) | static_cast<unsigned char>(bytes[pos++]);
      limbs[i] = limb;
    }
  }

  // Digits come out least significant first and are written from the back
  // of `out`, which has room for every chunk the body can need (at most
  // 1.37 digits per byte, rounded up to whole chunks) and is filled with
  // '1', the zero digit, in front of them.
  std::string out(zeros + body * 138 / 100 + 2 * kDigitsPerChunk, kAlphabet[0]);
  std::size_t pos = out.size();
  std::size_t start = 0;  // first non-zero limb
  while (start < limbs.size()) {
    std::uint64_t rem = 0;
    for (std::size_t i = start; i < limbs.size(); ++i) {
      const std::uint64_t cur = (rem << 32) | limbs[i];
      limbs[i] = static_cast<std::uint32_t>(cur / kChunkBase);
      rem = cur % kChunkBase;
    }
    while (start < limbs.size() && limbs[start] == 0) ++start;
    auto r = static_cast<std::uint32_t>(rem);
    for (int k = 0; k < kDigitsPerChunk; ++k) {
      out[--pos] = kAlphabet[r % 58];
      r /= 58;
    }
  }
  // Drop the zero digits above the number's top (chunk padding and unused
  // room), keeping one '1' per leading zero byte.
  std::size_t top = pos;
  while (top < out.size() && out[top] == kAlphabet[0]) ++top;
  out.erase(0, top - zeros);
  return out;
}

std::string decode32(const std::string& word) {
  const std::size_t n = word.size();
  if (!all_in_alphabet(word.data(), n)) return std::string();
  std::size_t ones = 0;
  while (ones < n && word[ones] == kAlphabet[0]) ++ones;

  // Little-endian limbs; each chunk of up to five digits multiplies the
  // number by 58^k and adds the chunk's value.
  std::vector<std::uint32_t> limbs;
  limbs.reserve((n - ones) * 733 / 4000 + 2);
  for (std::size_t pos = ones; pos < n;) {
    const int take = static_cast<int>(std::min<std::size_t>(kDigitsPerChunk, n - pos));
    std::uint32_t chunk = 0;
    for (int k = 0; k < take; ++k) chunk = chunk * 58 + static_cast<std::uint32_t>(kReverse[static_cast<unsigned char>(word[pos++])]);
    const std::uint64_t mul = pow58(take);
    std::uint64_t carry = chunk;
    for (auto& limb : limbs) {
      const std::uint64_t cur = limb * mul + carry;
      limb = static_cast<std::uint32_t>(cur);
      carry = cur >> 32;
    }
    if (carry) limbs.push_back(static_cast<std::uint32_t>(carry));
  }

  std::string out(ones, '\0');
  out.reserve(ones + limbs.size() * 4);
  bool leading = true;
  for (auto it = limbs.rbegin(); it != limbs.rend(); ++it) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      const auto byte = static_cast<char>((*it >> shift) & 0xffu);
      if (leading && byte == '\0') continue;
      leading = false;
      out.push_back(byte);
    }
  }
  return out;
}

}  // namespace qalo::gov::crypto::b58::detail
