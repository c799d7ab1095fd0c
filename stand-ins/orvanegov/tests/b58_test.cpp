#include "qalo/gov/crypto/b58.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace b58 = qalo::gov::crypto::b58;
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

}  // namespace
