// generate_svg of a typical record against copying the same template file
// into the outbox with the standard library (read whole, write whole): both
// overwriting the file of the last run, and both writing a new file each
// time, as a new invoice number does.
#include "invoice_home.h"
#include "sample_record.h"
#include "time_render.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool copy_template(const std::string& home, const std::string& name = "copy.svg") {
  std::ifstream in(home + "/template.svg", std::ios::binary | std::ios::ate);
  std::string text(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  std::ofstream out(home + "/outbox/" + name, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  return in && out;
}

void generate_svg(benchmark::State& state) { qalo::bench::time_render(state, &qalo::bz::invoice::generate_svg); }

void copy(benchmark::State& state) {
  const qalo::bench::invoice_home home(QALO_DEFAULT_TEMPLATE);
  // The outbox as generate_svg leaves it.
  if (!home.error().empty() || !qalo::bench::sample_record().generate_svg() || !copy_template(home.dir())) {
    state.SkipWithError("cannot set up the copy");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(copy_template(home.dir()));
}

// A new number each iteration, so every file is new; the file is removed
// again outside the timing, so the outbox stays as small as it started.
void generate_svg_fresh(benchmark::State& state) {
  const qalo::bench::invoice_home home(QALO_DEFAULT_TEMPLATE);
  qalo::bz::invoice record = qalo::bench::sample_record();
  if (!home.error().empty() || !record.generate_svg()) {
    state.SkipWithError("cannot set up generate_svg");
    return;
  }
  std::remove(record.outbox_path(".svg").c_str());
  for (auto _ : state) {
    ++record.id;
    const bool ok = record.generate_svg();
    state.PauseTiming();
    const bool removed = std::remove(record.outbox_path(".svg").c_str()) == 0;
    state.ResumeTiming();
    if (!ok || !removed) {
      state.SkipWithError("generate_svg did not write its file");
      return;
    }
  }
}

// The same for the copy: a new name each iteration, removed untimed.
void copy_fresh(benchmark::State& state) {
  const qalo::bench::invoice_home home(QALO_DEFAULT_TEMPLATE);
  if (!home.error().empty() || !qalo::bench::sample_record().generate_svg()) {
    state.SkipWithError("cannot set up the copy");
    return;
  }
  std::uint64_t n = 0;
  for (auto _ : state) {
    const std::string name = "copy_" + std::to_string(++n) + ".svg";
    const bool ok = copy_template(home.dir(), name);
    state.PauseTiming();
    const bool removed = std::remove((home.dir() + "/outbox/" + name).c_str()) == 0;
    state.ResumeTiming();
    if (!ok || !removed) {
      state.SkipWithError("the copy did not write its file");
      return;
    }
  }
}

BENCHMARK(generate_svg)->Name("svg/generate_svg")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(copy)->Name("svg/copy_template")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(generate_svg_fresh)->Name("svg/generate_svg_new_file")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(copy_fresh)->Name("svg/copy_template_new_file")->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
