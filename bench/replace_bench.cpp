// replace_token against the plain find + std::string::replace loop on a text
// dense with tokens, against memcpy of the same text (the least any pass over
// it costs), and replace_token alone on growing texts.
#include "invoice/invoice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

const std::string kToken = "<:CONCEPT:>";
const std::string kValue = "Consulting, December";  // longer than the token: every replace moves the tail
constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kTokensPerMiB = 10000;

// `mib` MiB of template-like text with kTokensPerMiB tokens per MiB, evenly
// spread; with `in_place_of_token` set, the same text as it must read after
// the replacement.
std::string dense_text(std::size_t mib, const std::string& in_place_of_token) {
  const std::size_t stride = kMiB / kTokensPerMiB;  // 104 bytes: a token and its filler
  const std::string filler = (std::string("<text x=\"10\" y=\"20\">") + std::string(stride, '.')).substr(0, stride - kToken.size());
  const std::size_t count = mib * kTokensPerMiB;
  std::string text;
  text.reserve(mib * kMiB + count * in_place_of_token.size());
  for (std::size_t i = 0; i < count; ++i) text.append(in_place_of_token).append(filler);
  text.append(mib * kMiB - count * stride, '.');
  return text;
}

void find_replace(std::string& text, const std::string& token, const std::string& value) {
  for (auto pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos + value.size()))
    text.replace(pos, token.size(), value);
}

void library_replace(std::string& text, const std::string& token, const std::string& value) {
  const qalo::bz::invoice record;
  record.replace_token(text, token, value);
}

using replacer = void (*)(std::string&, const std::string&, const std::string&);

// Each iteration replaces in a fresh copy of the text. Copying is not timed,
// and the copy reuses the buffer that the previous iteration left, so only
// the replacement's own allocation is measured.
void run(benchmark::State& state, replacer replace) {
  const auto mib = static_cast<std::size_t>(state.range(0));
  const std::string source = dense_text(mib, kToken);
  std::string check = source;
  replace(check, kToken, kValue);
  if (check != dense_text(mib, kValue)) {
    state.SkipWithError("wrong result");
    return;
  }
  std::string text;
  for (auto _ : state) {
    state.PauseTiming();
    text.assign(source);
    state.ResumeTiming();
    replace(text, kToken, kValue);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// The machine's own growth from 1 to 16 MiB: a plain copy of the same text
// into a buffer that already has room. Any pass over the bytes grows at least
// this much once the text no longer fits in the caches.
void copy(benchmark::State& state) {
  const auto mib = static_cast<std::size_t>(state.range(0));
  const std::string source = dense_text(mib, kToken);
  std::string text = source;
  for (auto _ : state) {
    text.assign(source);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// memcpy of the same text into a buffer of the size that replace_token's
// result has, allocated once: the machine's own cost of reading the text and
// writing its result, at each size.
void copy_memcpy(benchmark::State& state) {
  const auto mib = static_cast<std::size_t>(state.range(0));
  const std::string source = dense_text(mib, kToken);
  std::string text(dense_text(mib, kValue).size(), '\0');
  for (auto _ : state) {
    std::memcpy(text.data(), source.data(), source.size());
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// Sizes are in MiB; names read "replace/<side>/<MiB>".
BENCHMARK_CAPTURE(run, library, library_replace)->Name("replace/ours")->Arg(1)->Arg(4)->Arg(16)->Arg(64)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(copy_memcpy)->Name("replace/memcpy")->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, loop, find_replace)->Name("replace/find_replace")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(copy)->Name("replace/copy")->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
