// The built qalo-invoice checking a home of 20,000 invoices with PDFs and
// e-invoices, as users' homes are, the outbox read on one thread (-j 1)
// against as many as there are online processors (-j N). The home is made
// once per run and only read: the tool's own batch issues kSeeds invoices,
// and their files are copied under the names of the others, each with the
// seed's ledger line under its own number, so that check finds the home
// consistent and reads 20,000 whole files of each kind (a batch of 20,000
// PDFs would take many minutes). Only the checks are timed, by the wall
// clock, since the work is in another process.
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
using qalo::bench::run_quietly;

constexpr int kInvoices = 20000;
constexpr int kSeeds = 40;
constexpr unsigned long kFirstNumber = 16671;  // the tool's first number

// The home of kInvoices issued invoices, made at the first use and
// removed when the program ends.
class issued_home {
 public:
  issued_home() {
    root_ = make_temp_dir("qalo-bench-check-");
    if (root_.empty()) {
      error_ = "cannot create a temporary directory";
      return;
    }
    if (!init_seller_home(QALO_INVOICE_TOOL, home())) {
      error_ = "qalo-invoice init failed";
      return;
    }
    const std::string batch = root_ + "/orders.tsv";
    {
      std::ofstream file(batch);
      file << "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\tvat_rate\tcli_addr1\tfile_tag\n";
      for (int i = 0; i < kSeeds; ++i) {
        file << "2026-12-18\t2027-01-17\tClient " << i << " Ltd\tMonthly support\t" << 100 + i % 900
             << ".50\t20\t" << i << " High Street\tdec\n";
      }
      if (!file) error_ = "cannot write the batch file";
    }
    if (error_.empty() && run_quietly({QALO_INVOICE_TOOL, "batch", "-j", std::to_string(online_cores()), "--home",
                                       home(), batch}).status != 0) {
      error_ = "qalo-invoice batch failed";
    }
    if (error_.empty()) copy_seeds();
  }
  ~issued_home() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  issued_home(const issued_home&) = delete;
  issued_home& operator=(const issued_home&) = delete;

  const std::string& error() const { return error_; }
  std::string home() const { return root_ + "/home"; }

 private:
  // Invoice kSeeds + k is a copy of seed k % kSeeds: its files and its
  // ledger line, with its own number in both.
  void copy_seeds() {
    const std::string invoice = home() + "/invoice";
    std::vector<std::string> lines;
    {
      std::ifstream ledger(invoice + "/ledger");
      for (std::string line; std::getline(ledger, line);) lines.push_back(line);
    }
    if (lines.size() != static_cast<std::size_t>(kSeeds)) {
      error_ = "the seeds' ledger does not hold one line each";
      return;
    }
    std::ofstream ledger(invoice + "/ledger", std::ios::app);
    for (int i = kSeeds; i < kInvoices && error_.empty(); ++i) {
      const std::string seed = std::to_string(kFirstNumber + i % kSeeds);
      const std::string number = std::to_string(kFirstNumber + i);
      for (const char* extension : {".svg", ".pdf", ".xml"}) {
        const std::string name = "_" + seed + "_2027-01-17" + extension;
        std::error_code ec;
        fs::copy_file(invoice + "/outbox/invoice_dec" + name,
                      invoice + "/outbox/invoice_dec_" + number + "_2027-01-17" + extension, ec);
        if (ec) error_ = "cannot copy a seed's file: " + ec.message();
      }
      const std::string& line = lines[static_cast<std::size_t>(i % kSeeds)];
      ledger << number << line.substr(line.find(' ')) << '\n';
    }
    ledger.close();
    std::ofstream counter(invoice + "/lastiid");
    counter << kInvoices;
    if (!ledger || !counter) error_ = "cannot write the copies' ledger lines or the counter";
  }

  std::string root_;
  std::string error_;
};

const issued_home& the_home() {
  static const issued_home home;
  return home;
}

void check(benchmark::State& state, long jobs) {
  const issued_home& home = the_home();
  if (!home.error().empty()) {
    state.SkipWithError(home.error().c_str());
    return;
  }
  const std::vector<std::string> args = {QALO_INVOICE_TOOL, "check", "-j", std::to_string(jobs), "--home",
                                         home.home()};
  for (auto _ : state) {
    if (run_quietly(args).status != 0) {
      state.SkipWithError("qalo-invoice check found the home inconsistent or failed");
      break;
    }
  }
  state.counters["jobs"] = static_cast<double>(jobs);
  state.SetItemsProcessed(state.iterations() * kInvoices);
}

const auto* one_thread = benchmark::RegisterBenchmark("check/one_thread", check, 1L)
                             ->Iterations(1)
                             ->UseRealTime()
                             ->Unit(benchmark::kMillisecond);
const auto* all_cores = benchmark::RegisterBenchmark("check/all_cores", check, online_cores())
                            ->Iterations(1)
                            ->UseRealTime()
                            ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
