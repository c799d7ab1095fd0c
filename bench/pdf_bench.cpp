// generate_pdf against starting the converter directly on the same SVG, and
// generate_pdf from a process holding 2 GiB of touched memory against one
// holding none (a fork-based start would grow with the parent's size).
#include "invoice_home.h"
#include "sample_record.h"
#include "time_render.h"
#include "qalo/test_support/process.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kHeld = std::size_t{2} << 30;
// A conversion takes about a tenth of a second; a few runs per repetition keep
// the whole run short, and the repetitions give the median.
constexpr benchmark::IterationCount kRuns = 4;

// Resident memory of this process, in MiB.
double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  double size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void generate_pdf(benchmark::State& state, bool hold) {
  // Every page of the held memory is touched, so it is really resident.
  std::unique_ptr<char[]> held;
  if (hold) {
    held.reset(new char[kHeld]);
    std::memset(held.get(), 1, kHeld);
    benchmark::DoNotOptimize(held.get());
    benchmark::ClobberMemory();
  }
  qalo::bench::time_render(state, &qalo::bz::invoice::generate_pdf);
  state.counters["resident_MiB"] = resident_mib();
}

// Starts the converter and waits for it; true when it exited with status 0.
bool convert(const std::vector<std::string>& args) { return qalo::test_support::run_process(args).status == 0; }

void direct_spawn(benchmark::State& state) {
  const qalo::bench::invoice_home home(QALO_DEFAULT_TEMPLATE);
  const auto record = qalo::bench::sample_record();
  const std::vector<std::string> args = {"rsvg-convert", "-f", "pdf", "-o", record.outbox_path(".pdf"),
                                         record.outbox_path(".svg")};
  if (!home.error().empty() || !record.generate_svg() || !convert(args)) {
    state.SkipWithError("cannot convert the SVG directly");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(convert(args));
  state.counters["resident_MiB"] = resident_mib();
}

BENCHMARK_CAPTURE(generate_pdf, none, false)->Name("pdf/generate_pdf")->Iterations(kRuns)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(generate_pdf, held, true)->Name("pdf/generate_pdf_2GiB")->Iterations(kRuns)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(direct_spawn)->Name("pdf/direct_spawn")->Iterations(kRuns)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
