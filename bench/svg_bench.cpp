// generate_svg of a typical record against copying the same template file
// into the outbox with the standard library (read whole, write whole).
#include "invoice_home.h"
#include "sample_record.h"
#include "time_render.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

bool copy_template(const std::string& home) {
  std::ifstream in(home + "/template.svg", std::ios::binary | std::ios::ate);
  std::string text(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  std::ofstream out(home + "/outbox/copy.svg", std::ios::binary | std::ios::trunc);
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

BENCHMARK(generate_svg)->Name("svg/generate_svg")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(copy)->Name("svg/copy_template")->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
