#include "b58_forms.h"

#ifdef __SIZEOF_INT128__

#include "b58_alphabet.h"

#include <cstdint>
#include <cstring>

// Both directions keep the number in 64-bit limbs inside the result string
// itself, least significant limb at the end, so the only allocation is the
// result's. Encoding feeds seven input bytes per step into limbs of base
// 58^10 (ten digits each); the step's carry chain divides a 128-bit value by
// 58^10, done as a multiplication with a precomputed reciprocal. Decoding
// feeds ten digits per step into limbs of base 2^64, where a step is a
// multiply-add with no division at all.

namespace qalo::gov::crypto::b58::detail {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr int kDigitsPerLimb = 10;
constexpr u64 kBase = 430804206899405824ull;  // 58^10, just under 2^59
constexpr int kBytesPerStep = 7;              // 2^56 < 58^10: the carry stays below one limb
constexpr int kStepBits = 8 * kBytesPerStep;

// Division by kBase, done on the dividend and divisor shifted left so that
// the divisor's top bit is set; the reciprocal is floor((2^128 - 1) / d)
// less 2^64 (the method of Moller and Granlund, "Improved division by
// invariant integers").
constexpr int kNorm = 5;
constexpr u64 kDivisor = kBase << kNorm;
constexpr u64 kReciprocal = static_cast<u64>(~u128(0) / kDivisor - (u128(1) << 64));
static_assert(kDivisor >> 63 == 1 && (kBase >> (64 - kNorm)) == 0, "58^10 normalises with a shift of 5");

// (hi:lo) / kDivisor for hi < kDivisor: returns the quotient and leaves the
// remainder in `rem`.
inline u64 divide(u64 hi, u64 lo, u64& rem) {
  const u128 p = u128(kReciprocal) * hi + ((u128(hi) << 64) | lo);
  u64 q = static_cast<u64>(p >> 64) + 1;
  u64 r = lo - q * kDivisor;
  if (r > static_cast<u64>(p)) {
    --q;
    r += kDivisor;
  }
  if (r >= kDivisor) {
    ++q;
    r -= kDivisor;
  }
  rem = r;
  return q;
}

// limb * 2^shift + carry = q * kBase + r, for limb < kBase and a carry that
// keeps the sum below kBase * 2^64: stores r in `limb` and returns q.
inline u64 shift_add(u64& limb, int shift, u64 carry) {
  const u128 n = ((u128(limb) << shift) + carry) << kNorm;
  u64 r;
  const u64 q = divide(static_cast<u64>(n >> 64), static_cast<u64>(n), r);
  limb = r >> kNorm;
  return q;
}

// Limb k (0 = least significant) of a number stored back from `end`.
inline u64 load(const char* end, std::size_t k) {
  u64 v;
  std::memcpy(&v, end - 8 * (k + 1), 8);
  return v;
}
inline void store(char* end, std::size_t k, u64 v) { std::memcpy(end - 8 * (k + 1), &v, 8); }

constexpr u64 pow58(int n) {
  u64 p = 1;
  while (n-- > 0) p *= 58;
  return p;
}

// The ten digits of `v` < kBase, most significant first, at `out`.
inline void put_digits(char* out, u64 v) {
  constexpr u64 kHalf = pow58(5);
  auto hi = static_cast<std::uint32_t>(v / kHalf);
  auto lo = static_cast<std::uint32_t>(v % kHalf);
  for (int k = 4; k >= 0; --k) {
    out[5 + k] = kAlphabet[lo % 58];
    lo /= 58;
    out[k] = kAlphabet[hi % 58];
    hi /= 58;
  }
}

}  // namespace

std::string encode64(const std::string& bytes) {
  const std::size_t n = bytes.size();
  std::size_t zeros = 0;
  while (zeros < n && bytes[zeros] == '\0') ++zeros;
  const std::size_t body = n - zeros;

  // A limb holds log2(58^10) / 8 = 7.3225 bytes of the number, so
  // body / 7.322 + 1 limbs always suffice. The result has room for their
  // digits; the limbs sit in the back of that room while they are built,
  // and '1', the zero digit, fills the rest.
  const std::size_t max_limbs = body * 1000 / 7322 + 1;
  std::string out(zeros + kDigitsPerLimb * max_limbs, kAlphabet[0]);
  char* const end = out.data() + out.size();
  std::size_t limbs = 0;

  // Multiplies the number by 2^shift and adds `value` (< 2^shift, shift <= 56).
  auto step = [&](int shift, u64 value) {
    u64 carry = value;
    for (std::size_t k = 0; k < limbs; ++k) {
      u64 limb = load(end, k);
      carry = shift_add(limb, shift, carry);
      store(end, k, limb);
    }
    if (carry) store(end, limbs++, carry);  // carry < 2^56 < kBase: one limb
  };

  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + zeros;
  const unsigned char* const stop = p + body;
  auto take = [&p](int count) {
    u64 v = 0;
    for (int i = 0; i < count; ++i) v = (v << 8) | *p++;
    return v;
  };

  // A short first group, so that the rest are whole steps.
  if (const int head = static_cast<int>(body % kBytesPerStep)) step(8 * head, take(head));
  // Whole steps two at a time: the second step's pass over the limbs
  // follows the first's one limb behind, so the two carry chains overlap.
  while (stop - p >= 2 * kBytesPerStep) {
    u64 carry1 = take(kBytesPerStep);
    u64 carry2 = take(kBytesPerStep);
    for (std::size_t k = 0; k < limbs; ++k) {
      u64 limb = load(end, k);
      carry1 = shift_add(limb, kStepBits, carry1);
      carry2 = shift_add(limb, kStepBits, carry2);
      store(end, k, limb);
    }
    // Each carry is below kBase, so each adds at most one limb; the first's
    // new limb still has to take the second step.
    if (carry1) {
      u64 limb = carry1;
      carry2 = shift_add(limb, kStepBits, carry2);
      store(end, limbs++, limb);
    }
    if (carry2) store(end, limbs++, carry2);
  }
  if (p != stop) step(kStepBits, take(kBytesPerStep));

  // Limbs to digits, most significant first. Limb k's digits end where limb
  // k's bytes end less 2k bytes, so they never reach a limb not yet read.
  for (std::size_t k = limbs; k-- > 0;) put_digits(end - kDigitsPerLimb * (k + 1), load(end, k));

  // Drop the zero digits above the number's top, keeping one '1' per
  // leading zero byte.
  std::size_t top = zeros;
  while (top < out.size() && out[top] == kAlphabet[0]) ++top;
  out.erase(zeros, top - zeros);
  return out;
}

std::string decode64(const std::string& word) {
  const std::size_t n = word.size();
  if (!all_in_alphabet(word.data(), n)) return std::string();
  std::size_t ones = 0;
  while (ones < n && word[ones] == kAlphabet[0]) ++ones;
  const std::size_t digits = n - ones;

  // A limb holds 64 / log2(58) = 10.925 digits of the number, so
  // digits / 10.925 + 1 limbs always suffice; they are built in the back of
  // the result, behind the zero bytes of the leading '1's.
  const std::size_t max_limbs = digits * 1000 / 10925 + 1;
  std::string out(ones + 8 * max_limbs, '\0');
  char* const end = out.data() + out.size();
  std::size_t limbs = 0;

  const char* p = word.data() + ones;
  auto chunk = [&p](int count) {
    u64 v = 0;
    for (int i = 0; i < count; ++i) v = v * 58 + static_cast<u64>(kReverse[static_cast<unsigned char>(*p++)]);
    return v;
  };

  // A short first chunk, so that the rest are whole limbs of ten digits.
  // The first digit is not '1', so the number is not zero from here on.
  std::size_t left = digits;
  if (left) {
    const std::size_t head = left % kDigitsPerLimb ? left % kDigitsPerLimb : kDigitsPerLimb;
    store(end, limbs++, chunk(static_cast<int>(head)));
    left -= head;
  }
  for (; left > 0; left -= kDigitsPerLimb) {
    u64 carry = chunk(kDigitsPerLimb);
    for (std::size_t k = 0; k < limbs; ++k) {
      const u128 cur = u128(load(end, k)) * kBase + carry;
      store(end, k, static_cast<u64>(cur));
      carry = static_cast<u64>(cur >> 64);
    }
    if (carry) store(end, limbs++, carry);
  }

  // Each limb to eight big-endian bytes in its own place: the back of the
  // result is then the number's big-endian bytes.
  for (std::size_t k = 0; k < limbs; ++k) {
    const u64 v = load(end, k);
    char* at = end - 8 * (k + 1);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<char>(v >> (56 - 8 * i));
  }
  std::size_t top = ones;
  while (top < out.size() && out[top] == '\0') ++top;
  out.erase(ones, top - ones);
  return out;
}

}  // namespace qalo::gov::crypto::b58::detail

#endif  // __SIZEOF_INT128__
