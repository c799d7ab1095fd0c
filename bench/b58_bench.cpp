// The library's Base58 codec against the common byte-at-a-time loop, encode
// and decode, on the same random inputs.
#include "bytewise_b58.h"
#include "qalo/gov/crypto/b58.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

using codec = std::string (*)(const std::string&);

struct side {
  const char* name;
  codec encode;
  codec decode;
};
const side kSides[] = {
    {"ours", qalo::gov::crypto::b58::encode, qalo::gov::crypto::b58::decode_string},
    {"bytewise", qalo::bench::bytewise_b58::encode, qalo::bench::bytewise_b58::decode_string},
};

// Random bytes with a non-zero first byte, so all of them form the number.
std::string random_bytes(std::size_t size) {
  std::mt19937 rng(static_cast<unsigned>(size));
  std::string s(size, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  s[0] = '\x5a';
  return s;
}

// Both sides must agree with the library, or the timing compares nothing.
bool same_as_library(const std::string& in, const std::string& out, codec f) { return f(in) == out; }

void run(benchmark::State& state, codec f, const std::string& in, const std::string& expected) {
  if (!same_as_library(in, expected, f)) {
    state.SkipWithError("result differs from the library's");
    return;
  }
  for (auto _ : state) {
    std::string out = f(in);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

void encode(benchmark::State& state, const side* s) {
  const std::string bytes = random_bytes(static_cast<std::size_t>(state.range(0)));
  run(state, s->encode, bytes, qalo::gov::crypto::b58::encode(bytes));
}

void decode(benchmark::State& state, const side* s) {
  const std::string bytes = random_bytes(static_cast<std::size_t>(state.range(0)));
  run(state, s->decode, qalo::gov::crypto::b58::encode(bytes), bytes);
}

// Names read "b58_encode/<side>/<bytes>"; the ratio script pairs the sides.
const bool kRegistered = [] {
  for (const side& s : kSides) {
    for (auto [op, fn] : {std::pair{"encode", &encode}, std::pair{"decode", &decode}}) {
      benchmark::RegisterBenchmark((std::string("b58_") + op + "/" + s.name).c_str(), fn, &s)
          ->Arg(8)->Arg(32)->Arg(256)->Arg(4096);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
