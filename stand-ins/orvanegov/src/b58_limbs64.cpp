#include "b58_forms.h"

#ifdef __SIZEOF_INT128__

#include "b58_alphabet.h"

#include <array>
#include <cstdint>
#include <cstring>

// Both directions keep the number in 64-bit limbs, least significant limb
// at the end, on the stack for short inputs and inside the result string
// itself for longer ones, so the only allocation is the result's. Encoding feeds eight input bytes per step into limbs of base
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
constexpr int kBytesPerStep = 8;

// Division by kBase, done on the dividend and divisor shifted left so that
// the divisor's top bit is set; the reciprocal is floor((2^128 - 1) / d)
// less 2^64, and the quotient it estimates is off by at most one, corrected
// from the remainder (the standard division by an invariant integer).
constexpr int kNorm = 5;
constexpr u64 kDivisor = kBase << kNorm;
constexpr u64 kReciprocal = static_cast<u64>(~u128(0) / kDivisor - (u128(1) << 64));
static_assert(kDivisor >> 63 == 1 && (kBase >> (64 - kNorm)) == 0, "58^10 normalises with a shift of 5");

// (hi:lo) / kDivisor for hi < kDivisor: returns the quotient and leaves the
// remainder in `rem`. Only the product is 128 bits wide; the sums are kept
// in 64-bit halves, which the compiler keeps in registers.
inline u64 divide(u64 hi, u64 lo, u64& rem) {
  const u128 m = u128(kReciprocal) * hi;
  const u64 p_lo = static_cast<u64>(m) + lo;
  u64 q = static_cast<u64>(m >> 64) + hi + (p_lo < lo) + 1;
  u64 r = lo - q * kDivisor;
  // The first correction depends on the data, about as often taken as not:
  // a select, not a branch, so the time does not depend on how well the
  // branch predictor has learned one particular input. The second is rare.
  const bool over = r > p_lo;
  q -= over;
  const u64 up = r + kDivisor;
  r = over ? up : r;
  if (__builtin_expect(r >= kDivisor, 0)) {
    ++q;
    r -= kDivisor;
  }
  rem = r;
  return q;
}

// Limb k (0 = least significant) of a number stored back from `end`.
inline u64 load(const char* end, std::size_t k) {
  u64 v;
  std::memcpy(&v, end - 8 * (k + 1), 8);
  return v;
}
// The encoder keeps its limbs shifted left by kNorm, as the division wants
// them, and shifts them back only to write digits. For such a limb
// (limb / 2^kNorm < kBase), limb / 2^kNorm * 2^64 + carry = q * kBase + r:
// stores r * 2^kNorm in `limb` and returns q, which is below 2^64.
inline u64 shift64_add(u64& limb, u64 carry) {
  return divide(limb | (carry >> (64 - kNorm)), carry << kNorm, limb);
}

// The eight bytes at `p` read as a big-endian number.
inline u64 big_endian(const void* p) {
  u64 v;
  std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

inline void store(char* end, std::size_t k, u64 v) { std::memcpy(end - 8 * (k + 1), &v, 8); }

constexpr u64 pow58(int n) {
  u64 p = 1;
  while (n-- > 0) p *= 58;
  return p;
}

// The two digits of each value below 58^2, most significant first.
constexpr std::array<char, 2 * 58 * 58> make_pairs() {
  std::array<char, 2 * 58 * 58> t{};
  for (int v = 0; v < 58 * 58; ++v) {
    t[2 * v] = kAlphabet[v / 58];
    t[2 * v + 1] = kAlphabet[v % 58];
  }
  return t;
}
constexpr std::array<char, 2 * 58 * 58> kPairs = make_pairs();

// The five digits of `v` < 58^5 at `out`: one digit and two pairs.
inline void put_five(char* out, std::uint32_t v) {
  constexpr std::uint32_t kPair = 58 * 58;
  const std::uint32_t low = v % kPair;
  v /= kPair;
  const std::uint32_t mid = v % kPair;
  out[0] = kAlphabet[v / kPair];
  std::memcpy(out + 1, &kPairs[2 * mid], 2);
  std::memcpy(out + 3, &kPairs[2 * low], 2);
}

// The ten digits of `v` < kBase, most significant first, at `out`.
inline void put_digits(char* out, u64 v) {
  constexpr u64 kHalf = pow58(5);
  put_five(out, static_cast<std::uint32_t>(v / kHalf));
  put_five(out + 5, static_cast<std::uint32_t>(v % kHalf));
}

// Runs G steps over the number at once. Step g turns each limb, from the
// least significant up, into `step(limb, carry[g])`'s remainder and passes
// on its quotient as the next carry; the steps follow each other one limb
// apart, so their carry chains overlap instead of waiting for each other.
// A step's last carry becomes new limbs (step on a zero limb splits it),
// which the later steps then pass over too.
template <int G, typename Step>
void run_steps(char* end, std::size_t& limbs, u64 (&carry)[G], Step step) {
  const std::size_t old = limbs;
  for (std::size_t k = 0; k < old; ++k) {
    u64 limb = load(end, k);
    for (int g = 0; g < G; ++g) carry[g] = step(limb, carry[g]);
    store(end, k, limb);
  }
  for (int g = 0; g < G; ++g) {
    for (std::size_t k = old; k < limbs; ++k) {
      u64 limb = load(end, k);
      carry[g] = step(limb, carry[g]);
      store(end, k, limb);
    }
    while (carry[g]) {
      u64 limb = 0;
      carry[g] = step(limb, carry[g]);
      store(end, limbs++, limb);
    }
  }
}

// Steps run together in the main loops; more than two gain nothing measurable.
constexpr int kLanes = 2;

// Inputs up to this many bytes (the size of a key or a hash) keep their
// limbs on the stack.
constexpr std::size_t kShortBytes = 32;
constexpr std::size_t kShortLimbs = kShortBytes * 1000 / 7322 + 1;

// The limbs of the `body` bytes at `p` (the first not zero, if any),
// stored back from `end`; `limbs` becomes their count, and the top limb is
// not zero. Limbs are kept shifted left by kNorm.
inline void build_limbs(char* end, std::size_t& limbs, const unsigned char* p, std::size_t body) {
  const unsigned char* const stop = p + body;
  auto take8 = [&p] {
    const u64 v = big_endian(p);
    p += 8;
    return v;
  };
  // A step multiplies the number by 2^64 and adds the next eight bytes.
  auto whole = [](u64& limb, u64 carry) { return shift64_add(limb, carry); };

  // A short first group, below 2^56 < kBase, is the first limb.
  if (const int head = static_cast<int>(body % kBytesPerStep)) {
    u64 v = 0;
    for (int i = 0; i < head; ++i) v = (v << 8) | *p++;
    store(end, limbs++, v << kNorm);
  }
  while (stop - p >= kLanes * kBytesPerStep) {
    u64 carry[kLanes];
    for (auto& c : carry) c = take8();
    run_steps(end, limbs, carry, whole);
  }
  while (p != stop) {
    u64 carry[1] = {take8()};
    run_steps(end, limbs, carry, whole);
  }
}

// The number of digits of the top limb's value v, 0 < v < kBase.
// Counted from the top: a random top limb mostly has nine or ten digits.
inline std::size_t top_digits(u64 v) {
  std::size_t d = kDigitsPerLimb;
  while (d > 1 && v < pow58(static_cast<int>(d - 1))) --d;
  return d;
}

// Writes `zeros` zero digits at `out`, then the digits of the number in
// `limbs` limbs back from `end` with no leading zero digit, most
// significant first, and returns the count of characters written. Each
// limb is read before any of its digits is written.
inline std::size_t write_digits(char* out, std::size_t zeros, const char* end, std::size_t limbs) {
  std::memset(out, kAlphabet[0], zeros);
  if (limbs == 0) return zeros;
  char* at = out + zeros;
  const u64 top = load(end, limbs - 1) >> kNorm;
  const std::size_t d = top_digits(top);
  char ten[kDigitsPerLimb];
  put_digits(ten, top);
  std::memcpy(at, ten + kDigitsPerLimb - d, d);
  at += d;
  for (std::size_t k = limbs - 1; k-- > 0; at += kDigitsPerLimb) put_digits(at, load(end, k) >> kNorm);
  return static_cast<std::size_t>(at - out);
}

// Words up to this many characters (the form of 32 bytes or less) keep
// their limbs on the stack.
constexpr std::size_t kShortWord = 48;
constexpr std::size_t kShortWordLimbs = kShortWord * 1000 / 10925 + 1;

// The limbs of the number whose `digits` digits (all in the alphabet, the
// first not '1', if any) are at `p`, stored back from `end`; `limbs`
// becomes their count, and the top limb is not zero.
inline void build_number(char* end, std::size_t& limbs, const char* p, std::size_t digits) {
  auto value = [](const char* at) { return static_cast<u64>(kReverse[static_cast<unsigned char>(*at)]); };
  // Ten digits as independent products, not a chain of multiply-adds.
  auto chunk10 = [&p, &value] {
    u64 v = 0;
    for (int i = 0; i < kDigitsPerLimb; ++i) v += value(p + i) * pow58(kDigitsPerLimb - 1 - i);
    p += kDigitsPerLimb;
    return v;
  };
  // A step multiplies the number by 58^10 and adds the next ten digits.
  auto whole = [](u64& limb, u64 carry) {
    const u128 cur = u128(limb) * kBase + carry;
    limb = static_cast<u64>(cur);
    return static_cast<u64>(cur >> 64);
  };

  // A short first chunk, so that the rest are whole limbs of ten digits.
  // Its first digit is not '1', so the number is not zero from here on.
  std::size_t left = digits;
  if (left) {
    const std::size_t head = left % kDigitsPerLimb ? left % kDigitsPerLimb : kDigitsPerLimb;
    u64 v = 0;
    for (std::size_t i = 0; i < head; ++i) v = v * 58 + value(p++);
    store(end, limbs++, v);
    left -= head;
  }
  for (; left >= kLanes * kDigitsPerLimb; left -= kLanes * kDigitsPerLimb) {
    u64 carry[kLanes];
    for (auto& c : carry) c = chunk10();
    run_steps(end, limbs, carry, whole);
  }
  for (; left > 0; left -= kDigitsPerLimb) {
    u64 carry[1] = {chunk10()};
    run_steps(end, limbs, carry, whole);
  }
}

// Writes `ones` zero bytes at `out`, then the big-endian bytes of the
// number in `limbs` limbs (of base 2^64) back from `end` with no leading
// zero byte, and returns the count of bytes written. Each limb is read
// before any of its bytes is written.
inline std::size_t write_bytes(char* out, std::size_t ones, const char* end, std::size_t limbs) {
  std::memset(out, 0, ones);
  if (limbs == 0) return ones;
  char* at = out + ones;
  const u64 top = load(end, limbs - 1);
  const std::size_t b = 8 - static_cast<std::size_t>(__builtin_clzll(top)) / 8;
  char eight[8];
  store(eight + 8, 0, big_endian(&top));
  std::memcpy(at, eight + 8 - b, b);
  at += b;
  for (std::size_t k = limbs - 1; k-- > 0; at += 8) {
    const u64 v = load(end, k);
    store(at + 8, 0, big_endian(&v));
  }
  return static_cast<std::size_t>(at - out);
}

}  // namespace

std::uint64_t divide_58_10(std::uint64_t hi, std::uint64_t lo, std::uint64_t& rem) {
  u64 limb = hi << kNorm;
  const u64 q = shift64_add(limb, lo);
  rem = limb >> kNorm;
  return q;
}

std::string encode64(const std::string& bytes) {
  const std::size_t n = bytes.size();
  std::size_t zeros = 0;
  while (zeros < n && bytes[zeros] == '\0') ++zeros;
  const std::size_t body = n - zeros;
  const unsigned char* const p = reinterpret_cast<const unsigned char*>(bytes.data()) + zeros;

  // A limb holds log2(58^10) / 8 = 7.3225 bytes of the number, so
  // body / 7.322 + 1 limbs always suffice.
  const std::size_t max_limbs = body * 1000 / 7322 + 1;
  std::size_t limbs = 0;
  if (n <= kShortBytes) {
    // Short inputs build their limbs and digits on the stack, and the
    // result is allocated once at its exact length.
    char scratch[8 * kShortLimbs];
    char* const end = scratch + sizeof scratch;
    build_limbs(end, limbs, p, body);
    char text[kShortBytes + kDigitsPerLimb * kShortLimbs];
    return std::string(text, write_digits(text, zeros, end, limbs));
  }
  // Longer ones build their limbs in the back of the result, which has
  // room for all their digits; the digits are then written from the front,
  // and never reach a limb not yet read: the digits of limbs k and above
  // take at most 10 * (limbs - k) characters after the zeros, and the limbs
  // below k take the last 8 * k bytes of room for 10 * max_limbs digits.
  std::string out(zeros + kDigitsPerLimb * max_limbs, '\0');
  char* const end = out.data() + out.size();
  build_limbs(end, limbs, p, body);
  out.resize(write_digits(out.data(), zeros, end, limbs));
  return out;
}

std::string decode64(const std::string& word) {
  const std::size_t n = word.size();
  if (!all_in_alphabet(word.data(), n)) return std::string();
  std::size_t ones = 0;
  while (ones < n && word[ones] == kAlphabet[0]) ++ones;
  const std::size_t digits = n - ones;

  // A limb holds 64 / log2(58) = 10.925 digits of the number, so
  // digits / 10.925 + 1 limbs always suffice.
  const std::size_t max_limbs = digits * 1000 / 10925 + 1;
  const char* const p = word.data() + ones;
  std::size_t limbs = 0;
  if (n <= kShortWord) {
    // Short words build their limbs and bytes on the stack, and the result
    // is allocated once at its exact length.
    char scratch[8 * kShortWordLimbs];
    char* const end = scratch + sizeof scratch;
    build_number(end, limbs, p, digits);
    char bytes[kShortWord + 8 * kShortWordLimbs];
    return std::string(bytes, write_bytes(bytes, ones, end, limbs));
  }
  // Longer ones build their limbs in the back of the result, behind room
  // for the zero bytes of the leading '1's; the bytes are then written from
  // the front, and never reach a limb not yet read.
  std::string out(ones + 8 * max_limbs, '\0');
  char* const end = out.data() + out.size();
  build_number(end, limbs, p, digits);
  out.resize(write_bytes(out.data(), ones, end, limbs));
  return out;
}

}  // namespace qalo::gov::crypto::b58::detail

#endif  // __SIZEOF_INT128__
