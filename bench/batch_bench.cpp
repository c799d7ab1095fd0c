// The built qalo-invoice issuing 200 invoices with PDFs and e-invoices in one
// batch, and 10,000 with SVGs only, one at a time (-j 1) against as many at
// once as there are online processors (-j N); and the peak resident memory
// of the tool's process for an SVG batch of 1,000 and of 100,000 lines. Each
// iteration starts from a fresh invoice home; only the batch itself is
// timed, by the wall clock, since the work is in other processes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "quiet_run.h"

namespace {

namespace fs = std::filesystem;
using qalo::bench::init_seller_home;
using qalo::bench::make_temp_dir;
using qalo::bench::online_cores;
using qalo::bench::quiet_run;
using qalo::bench::run_quietly;

constexpr int kInvoices = 200;

// A fresh invoice home with a seller profile and a batch file of `lines`
// lines; removed again at destruction.
class batch_home {
 public:
  explicit batch_home(int lines = kInvoices) {
    root_ = make_temp_dir("qalo-bench-batch-");
    if (root_.empty()) {
      error_ = "cannot create a temporary directory";
      return;
    }
    if (!init_seller_home(QALO_INVOICE_TOOL, root_)) {
      error_ = "qalo-invoice init failed";
      return;
    }
    std::ofstream file(batch_file());
    file << "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\tvat_rate\tcli_addr1\tfile_tag\n";
    for (int i = 0; i < lines; ++i) {
      file << "2026-12-18\t2027-01-17\tClient " << i << " Ltd\tMonthly support, December\t" << 100 + i
           << ".50\t20\t" << i << " High Street\tdec\n";
    }
    if (!file) error_ = "cannot write the batch file";
  }
  ~batch_home() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  batch_home(const batch_home&) = delete;
  batch_home& operator=(const batch_home&) = delete;

  const std::string& error() const { return error_; }
  const std::string& dir() const { return root_; }
  std::string batch_file() const { return root_ + "/orders.tsv"; }

 private:
  std::string root_;
  std::string error_;
};

// A batch of `lines` invoices with `jobs` at once, SVGs only when
// `svg_only`; with `memory`, the tool's peak resident memory is the counter
// peak_rss_kib.
void any_batch(benchmark::State& state, int lines, long jobs, bool svg_only, bool memory) {
  long peak_kib = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      batch_home home(lines);
      if (!home.error().empty()) {
        state.SkipWithError(home.error().c_str());
        break;
      }
      std::vector<std::string> args = {QALO_INVOICE_TOOL, "batch", "-j", std::to_string(jobs), "--home", home.dir()};
      if (svg_only) args.emplace_back("--svg-only");
      args.push_back(home.batch_file());
      state.ResumeTiming();
      const quiet_run run = run_quietly(args);
      peak_kib = run.peak_kib;
      const bool ok = run.ok();
      state.PauseTiming();
      if (!ok) {
        state.SkipWithError("qalo-invoice batch failed");
        break;
      }
    }
    state.ResumeTiming();
  }
  state.counters["jobs"] = static_cast<double>(jobs);
  if (memory) state.counters["peak_rss_kib"] = static_cast<double>(peak_kib);
  state.SetItemsProcessed(state.iterations() * lines);
}

void batch(benchmark::State& state, long jobs) { any_batch(state, kInvoices, jobs, false, false); }

void svg_batch(benchmark::State& state, int lines, long jobs, bool memory) {
  any_batch(state, lines, jobs, true, memory);
}

// A batch takes seconds: one per repetition, and the repetitions give the
// median.
const auto* one_at_a_time = benchmark::RegisterBenchmark("batch/one_at_a_time", batch, 1L)
                                ->Iterations(1)
                                ->UseRealTime()
                                ->Unit(benchmark::kMillisecond);
const auto* all_cores = benchmark::RegisterBenchmark("batch/all_cores", batch, online_cores())
                            ->Iterations(1)
                            ->UseRealTime()
                            ->Unit(benchmark::kMillisecond);

// The numbering in blocks and the workers that live for the run keep the
// workers fed: 10,000 SVG lines, where the tool's own work per invoice shows.
const auto* svg_one_at_a_time =
    benchmark::RegisterBenchmark("batch/svg_10000_one_at_a_time", svg_batch, 10000, 1L, false)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
const auto* svg_all_cores =
    benchmark::RegisterBenchmark("batch/svg_10000_all_cores", svg_batch, 10000, online_cores(), false)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
// The issuing process's memory does not grow with the batch.
const auto* memory_small = benchmark::RegisterBenchmark("batch/svg_memory/1000", svg_batch, 1000, online_cores(), true)
                               ->Iterations(1)
                               ->UseRealTime()
                               ->Unit(benchmark::kMillisecond);
const auto* memory_large =
    benchmark::RegisterBenchmark("batch/svg_memory/100000", svg_batch, 100000, online_cores(), true)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
