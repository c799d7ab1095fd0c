#pragma once
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Running the built tool as a user would, for the tests.
namespace qalo::invoice_tool::testing {

struct run_result {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it, when one did
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] looked up on PATH) with standard input from /dev/null
// and both output streams captured. Its environment is this process's
// without any QALO_INVOICE_* variable, with `env` ("NAME=VALUE" each) set
// over it.
run_result run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// The path of the built qalo-invoice.
std::string tool_path();

// run_program() of the built qalo-invoice with `args`.
run_result run_tool(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

// Like run_tool(), with standard error on a new terminal; `err` holds what
// the terminal received.
run_result run_tool_on_terminal(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

class temp_dir;

// The built qalo-invoice started in the background as run_tool() starts it.
// The destructor kills (SIGKILL) and reaps a process still running.
class tool_process {
 public:
  explicit tool_process(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  ~tool_process();
  tool_process(const tool_process&) = delete;
  tool_process& operator=(const tool_process&) = delete;

  pid_t pid() const { return pid_; }
  // Sends `signal` to the process.
  void send(int signal) const;
  // Waits for the end and collects what it wrote.
  run_result wait();

 private:
  std::unique_ptr<temp_dir> capture_;
  pid_t pid_ = -1;
};

// A fresh directory, removed with all it holds when the object goes.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The file's content, or nullopt when it cannot be read.
std::optional<std::string> read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
bool exists(const std::string& path);

// The text of a PDF, as pdftotext gives it.
std::string pdf_text(const std::string& path);

// "init HOME" with the seller options of a profile complete enough to
// issue from.
inline std::vector<std::string> init_args(const std::string& home) {
  return {"init", home, "--trading-name", "Acme Plumbing", "--address-line1", "1 High Street",
          "--postcode", "AB1 2CD", "--vat-number", "GB123456789"};
}

}  // namespace qalo::invoice_tool::testing
