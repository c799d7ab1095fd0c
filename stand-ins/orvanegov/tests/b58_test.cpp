#include "qalo/gov/crypto/b58.h"

#include "b58_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace b58 = qalo::gov::crypto::b58;
namespace detail = qalo::gov::crypto::b58::detail;
using namespace std::string_literals;

namespace {

struct Vector {
  std::string bytes;
  std::string form;
};

// Published test vectors for this alphabet, plus the zero-byte corners.
const Vector kVectors[] = {
    {"", ""},
    {"\0"s, "1"},
    {"\0\0\0"s, "111"},
    {"a", "2g"},
    {"\x39", "z"},
    {"\x3a", "21"},
    {"abc", "ZiCa"},
    {"Hello World!", "2NEpo7TZRRrLZSi2U"},
    {"The quick brown fox jumps over the lazy dog.",
     "USm3fpXnKG5EUBx2ndxBDMPVciP5hGey2Jh4NDv6gmeo1LkMeiKrLJUUBk6Z"},
    {"\0\0\x28\x7f\xb4\xcd"s, "11233QC4"},
    {"\xff\xff\xff\xff", "7YXq9G"},
    {"\x00\xff"s, "15Q"},
};

TEST(B58, KnownVectorsBothWays) {
  for (const auto& v : kVectors) {
    EXPECT_EQ(b58::encode(v.bytes), v.form) << "bytes of size " << v.bytes.size();
    EXPECT_EQ(b58::decode_string(v.form), v.bytes) << v.form;
  }
}

TEST(B58, RoundTripsRandomStringsOfEverySizeUpTo300) {
  std::mt19937 rng(58);
  for (std::size_t size = 0; size <= 300; ++size) {
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    // Every third string starts with a run of zero bytes.
    if (size % 3 == 0)
      for (std::size_t i = 0; i < size && i < size % 7; ++i) s[i] = '\0';
    const std::string form = b58::encode(s);
    EXPECT_EQ(b58::decode_string(form), s) << "size " << size;
    EXPECT_EQ(form.empty(), s.empty());
    EXPECT_EQ(form.find_first_of(" \t\r\n\v\f"), std::string::npos);
  }
}

TEST(B58, RoundTripsAcrossLimbAndChunkBoundaries) {
  // Lengths around multiples of four bytes and values around powers of 58.
  for (std::size_t size = 1; size <= 17; ++size) {
    for (unsigned char fill : {0x01, 0x7f, 0x80, 0xff}) {
      const std::string s(size, static_cast<char>(fill));
      EXPECT_EQ(b58::decode_string(b58::encode(s)), s) << size << " x " << int(fill);
    }
  }
  for (const char* form : {"zzzzz", "211111", "zzzzzz", "2111111111", "1zzzzz1"})
    EXPECT_EQ(b58::encode(b58::decode_string(form)), form) << form;
}

TEST(B58, WordsOutsideTheAlphabetDecodeToEmpty) {
  for (const std::string& word : std::initializer_list<std::string>{"0", "O", "I", "l", "abc+", " 2g", "2g\n", "\xff"s, "2\0g"s})
    EXPECT_EQ(b58::decode_string(word), "") << word;
}

// Each implementation on its own, so that the one the public functions do
// not use on this target is held to the vectors too.
struct Form {
  const char* name;
  std::string (*encode)(const std::string&);
  std::string (*decode)(const std::string&);
};
const Form kForms[] = {
    {"32-bit limbs", detail::encode32, detail::decode32},
#ifdef __SIZEOF_INT128__
    {"64-bit limbs", detail::encode64, detail::decode64},
#endif
};

TEST(B58Forms, KnownVectorsAndInvalidWordsInEachForm) {
  for (const Form& f : kForms) {
    for (const auto& v : kVectors) {
      EXPECT_EQ(f.encode(v.bytes), v.form) << f.name << ", bytes of size " << v.bytes.size();
      EXPECT_EQ(f.decode(v.form), v.bytes) << f.name << ", " << v.form;
    }
    for (const std::string& word : {"0"s, "2g\n"s, "2\0g"s, "\xff"s, std::string(40, 'z') + "l"})
      EXPECT_EQ(f.decode(word), "") << f.name << ", " << word;
  }
}

#ifdef __SIZEOF_INT128__
// Random bytes of `size`, the first `zeros` of them zero and the next one
// not (unless the string ends first).
std::string random_bytes(std::mt19937& rng, std::size_t size, std::size_t zeros) {
  std::string s(size, '\0');
  for (std::size_t i = zeros; i < size; ++i) s[i] = static_cast<char>(rng());
  if (zeros < size && s[zeros] == '\0') s[zeros] = '\x01';
  return s;
}
#endif

TEST(B58Forms, BothFormsAgreeOnRandomBytesOfEveryLengthUpTo512) {
#ifdef __SIZEOF_INT128__
  std::mt19937 rng(512);
  for (std::size_t size = 0; size <= 512; ++size) {
    // No leading zeros, a few, and nothing but zeros; and all bytes 0xff,
    // the largest number of each length.
    std::vector<std::string> inputs;
    for (std::size_t zeros : {std::size_t{0}, size % 5, size / 2, size}) inputs.push_back(random_bytes(rng, size, std::min(zeros, size)));
    inputs.push_back(std::string(size, '\xff'));
    for (const std::string& s : inputs) {
      const std::string form = detail::encode32(s);
      ASSERT_EQ(detail::encode64(s), form) << "size " << size;
      ASSERT_EQ(detail::decode64(form), detail::decode32(form)) << form;
      ASSERT_EQ(detail::decode64(form), s) << form;
    }
  }
#else
  GTEST_SKIP() << "only the 32-bit form is built for this target";
#endif
}

TEST(B58Forms, BothFormsAgreeOnRandomWords) {
#ifdef __SIZEOF_INT128__
  // Alphabet words of every length up to 700 (any such word is some string's
  // form), then the same words with one byte from outside the alphabet.
  std::mt19937 rng(58);
  const std::string alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
  const std::string outside = "0OIl+/ \n\t\x80\xff"s + '\0';
  for (std::size_t size = 0; size <= 700; ++size) {
    std::string word(size, '1');
    for (std::size_t i = size % 4; i < size; ++i) word[i] = alphabet[rng() % 58];
    ASSERT_EQ(detail::decode64(word), detail::decode32(word)) << word;
    if (size == 0) continue;
    word[rng() % size] = outside[rng() % outside.size()];
    ASSERT_EQ(detail::decode64(word), "") << word;
    ASSERT_EQ(detail::decode32(word), "") << word;
  }
#else
  GTEST_SKIP() << "only the 32-bit form is built for this target";
#endif
}

TEST(B58Forms, CarryChainDivisionIsExact) {
#ifdef __SIZEOF_INT128__
  using u64 = std::uint64_t;
  using u128 = unsigned __int128;
  constexpr u64 kBase = 430804206899405824ull;  // 58^10
  const u64 max = ~u64(0);
  // The corners of both halves, then random values.
  std::vector<std::pair<u64, u64>> cases;
  for (u64 hi : {u64(0), u64(1), kBase / 2, kBase - 2, kBase - 1})
    for (u64 lo : {u64(0), u64(1), kBase - 1, kBase, max / 2, max - 1, max}) cases.emplace_back(hi, lo);
  // Dividends next to multiples of 58^10, where the quotient estimate is
  // most often one off.
  std::mt19937_64 rng(5810);
  for (int i = 0; i < 20000; ++i) {
    const u128 q = (u128(rng() % kBase) << 64 | rng()) / kBase;
    for (int d = -1; d <= 1; ++d) {
      const u128 n = q * kBase + static_cast<u128>(d);
      if (n >> 64 < kBase) cases.emplace_back(static_cast<u64>(n >> 64), static_cast<u64>(n));
    }
  }
  for (int i = 0; i < 100000; ++i) cases.emplace_back(rng() % kBase, rng());
  for (auto [hi, lo] : cases) {
    const u128 n = (u128(hi) << 64) | lo;
    u64 rem = kBase;
    const u64 q = detail::divide_58_10(hi, lo, rem);
    ASSERT_EQ(q, static_cast<u64>(n / kBase)) << hi << ":" << lo;
    ASSERT_EQ(rem, static_cast<u64>(n % kBase)) << hi << ":" << lo;
  }
#else
  GTEST_SKIP() << "only the 32-bit form is built for this target";
#endif
}

}  // namespace
