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

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kInvoices = 20000;
constexpr int kSeeds = 40;
constexpr unsigned long kFirstNumber = 16671;  // the tool's first number

// Runs `args` with all three standard streams on /dev/null; its exit
// status, or -1 when it did not exit.
int run_quietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid = 0;
  int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long online_cores() {
  long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  return cores > 0 ? cores : 1;
}

// The home of kInvoices issued invoices, made at the first use and
// removed when the program ends.
class issued_home {
 public:
  issued_home() {
    std::string pattern = (fs::temp_directory_path() / "qalo-bench-check-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
      error_ = "cannot create a temporary directory";
      return;
    }
    root_ = buf.data();
    if (run_quietly({QALO_INVOICE_TOOL, "init", home(), "--trading-name", "Acme Plumbing", "--address-line1",
                     "1 High Street", "--postcode", "AB1 2CD", "--vat-number", "GB123456789", "--account-name",
                     "Acme Plumbing Ltd", "--sort-code", "20-00-00", "--account-number", "55779911"}) != 0) {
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
                                       home(), batch}) != 0) {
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
    if (run_quietly(args) != 0) {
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
