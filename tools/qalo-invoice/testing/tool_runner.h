#pragma once
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "qalo/test_support/files.h"
#include "qalo/test_support/process.h"
#include "qalo/test_support/temp_dir.h"

// Running the built tool as a user would, for the tests.
namespace qalo::invoice_tool::testing {

// status: the exit status, -1 when the program did not exit normally;
// signal: the signal that ended it, when one did; out, err: what it wrote.
using run_result = test_support::process_result;

// The day every run below takes for today unless its `env` says otherwise.
inline const std::string fixed_today = "QALO_INVOICE_TODAY=2026-12-20";
// Given in `env`, the run takes today from the machine's clock, as a user's
// run does; a test that does is labelled "clock", so that it also runs with
// the clock moved.
inline const std::string machine_clock = "QALO_INVOICE_TODAY=";

// Whether `env` ("NAME=VALUE" each) sets the variable of `setting`.
bool sets(const std::vector<std::string>& env, const std::string& setting);

// Runs `argv` (argv[0] looked up on PATH) with standard input from /dev/null
// and both output streams captured. Its environment is this process's
// without any QALO_INVOICE_* variable, with fixed_today and `env`
// ("NAME=VALUE" each) set over it. Throws when it cannot be started.
run_result run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// The path of the built qalo-invoice.
std::string tool_path();

// run_program() of the built qalo-invoice with `args`.
run_result run_tool(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

// Like run_tool(), with `input` on standard input.
run_result run_tool_with_input(const std::vector<std::string>& args, const std::string& input,
                               const std::vector<std::string>& env = {});

// Like run_tool_with_input() (run_tool() without `input`), with the tool's
// address space limited to `max_bytes` (setrlimit RLIMIT_AS, by prlimit),
// so that a run that would take more fails to allocate instead of growing:
// a memory bound tested without timing. Under AddressSanitizer, whose
// shadow memory takes terabytes of address space, it runs unlimited.
run_result run_tool_within(std::size_t max_bytes, const std::vector<std::string>& args,
                           const std::optional<std::string>& input = std::nullopt,
                           const std::vector<std::string>& env = {});

// Like run_tool(), with standard error on a new terminal, `columns` wide
// when not 0 (a new terminal has no width); `err` holds what the terminal
// received.
run_result run_tool_on_terminal(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                                unsigned short columns = 0);

// The built qalo-invoice started in the background as run_tool() starts it
// (throws when it cannot be); with `out_fd` >= 0, its standard output goes
// to that descriptor instead of being captured. The destructor kills
// (SIGKILL) and reaps a process still running.
class tool_process {
 public:
  explicit tool_process(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                        int out_fd = -1);
  tool_process(const tool_process&) = delete;
  tool_process& operator=(const tool_process&) = delete;

  pid_t pid() const { return process_.pid(); }
  // Sends `signal` to the process.
  void send(int signal) const { process_.send(signal); }
  // Whether it has ended (it is still to be waited for then).
  bool finished() const { return process_.finished(); }
  // What it has written on standard error so far.
  std::string err_so_far() const { return process_.err_so_far(); }
  // Waits for the end and collects what it wrote.
  run_result wait();

 private:
  test_support::background_process process_;
};

// A fresh directory, removed with all it holds when the object goes; throws
// when it cannot be made.
class temp_dir : public test_support::temp_dir {
 public:
  temp_dir();
};

// The file's content, or nullopt when it cannot be read.
using test_support::read_file;
// Throws when the file cannot be written.
void write_file(const std::string& path, const std::string& content);

// Writes the shell script `script` as the executable `dir`/rsvg-convert, a
// stand-in converter for a PATH that puts `dir` first; throws when it cannot.
void write_converter(const std::string& dir, const std::string& script);
using test_support::exists;

// The text of a PDF, as pdftotext gives it.
std::string pdf_text(const std::string& path);

// "init HOME" with the seller options of a profile complete enough to
// issue from. Its e-invoices are off, so that free-text dates and VAT
// amounts that are no exact rate still issue; the e-invoice tests set up
// homes of their own.
inline std::vector<std::string> init_args(const std::string& home) {
  return {"init", home, "--trading-name", "Acme Plumbing", "--address-line1", "1 High Street",
          "--postcode", "AB1 2CD", "--vat-number", "GB123456789", "--einvoice-syntax", "none"};
}

}  // namespace qalo::invoice_tool::testing
