/*
 * Runs the built tool, and other programs, as child processes for the tests. Each way of running
 * builds its argument list and takes its environment from options(), so the fixed day and the
 * short lock notice hold everywhere unless a test sets its own. A run that could not be carried
 * out throws std::runtime_error, while a non-zero exit status is an ordinary result for the test
 * to judge.
 */
#include "tool_runner.h"

#include <sys/ioctl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace qalo::invoice_tool::testing {
namespace {

// The tool's own settings from the caller's environment never leak into a
// test; `env` sets what the test wants over the rest. A run waiting for a
// home's lock says so after 50 ms, not a second, so that the tests that
// wait for that line are quick; and every run is told which day it is, so
// that no test depends on the day it runs on.
test_support::process_options options(const std::vector<std::string>& env, int err_fd = -1, int out_fd = -1) {
  test_support::process_options o;
  // A fixed setting is added only when `env` does not set the same name, so a test that passes its
  // own QALO_INVOICE_TODAY does not leave two of them in the list.
  for (const std::string& fixed : {std::string("QALO_INVOICE_LOCK_NOTICE_MS=50"), fixed_today}) {
    if (!sets(env, fixed)) o.env.push_back(fixed);
  }
  o.env.insert(o.env.end(), env.begin(), env.end());
  o.drop_env_prefixes = {"QALO_INVOICE_"};
  o.err_fd = err_fd;
  o.out_fd = out_fd;
  return o;
}

// Looks at `failure` alone; the exit status is handed on untouched, so tests can expect a failing
// command.
run_result checked(run_result r) {
  if (!r.failure.empty()) throw std::runtime_error(r.failure);
  return r;
}

// The built tool with `args`.
std::vector<std::string> tool_argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv{QALO_INVOICE_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

bool sets(const std::vector<std::string>& env, const std::string& setting) {
  // The name keeps its '=', so that a variable whose name merely starts the same does not match. A
  // `setting` without '=' is compared whole, as npos + 1 wraps to 0.
  const std::string name = setting.substr(0, setting.find('=') + 1);
  for (const std::string& e : env) {
    if (e.compare(0, name.size(), name) == 0) return true;
  }
  return false;
}

std::string tool_path() { return QALO_INVOICE_TOOL; }

run_result run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  return checked(test_support::run_process(argv, options(env)));
}

run_result run_tool(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return run_program(tool_argv(args), env);
}

run_result run_tool_with_input(const std::vector<std::string>& args, const std::string& input,
                               const std::vector<std::string>& env) {
  test_support::process_options o = options(env);
  o.input = input;
  return checked(test_support::run_process(tool_argv(args), o));
}

run_result run_tool_within(std::size_t max_bytes, const std::vector<std::string>& args,
                           const std::optional<std::string>& input, const std::vector<std::string>& env) {
  std::vector<std::string> argv = tool_argv(args);
#if !defined(__SANITIZE_ADDRESS__)
  // prlimit caps the address space and then runs the tool in its place: prlimit --as=N -- TOOL
  // ARGS. AddressSanitizer reserves far more address space than such a cap allows, so its builds
  // run without one.
  argv.insert(argv.begin(), {"prlimit", "--as=" + std::to_string(max_bytes), "--"});
#else
  static_cast<void>(max_bytes);
#endif
  test_support::process_options o = options(env);
  o.input = input;
  return checked(test_support::run_process(argv, o));
}

// Only standard error goes to the pseudo-terminal; standard output is captured as in other runs.
// What the terminal received is added to `err` after the run. With `columns` 0 the terminal's size
// is left as it was opened.
run_result run_tool_on_terminal(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                unsigned short columns) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no terminal");
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) throw std::runtime_error("no terminal");
  struct winsize size {};
  size.ws_col = columns;
  size.ws_row = 24;
  if (columns > 0 && ioctl(slave, TIOCSWINSZ, &size) != 0) throw std::runtime_error("no terminal width");
  run_result result = test_support::run_process(tool_argv(args), options(env, slave));
  // With this end closed and the tool gone, nothing more can arrive, and the non-blocking reads
  // below end once the waiting text is drained instead of hanging.
  close(slave);
  if (!result.failure.empty()) {
    close(master);
    throw std::runtime_error(result.failure);
  }
  // The tool has ended, so everything it wrote is waiting in the terminal.
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) result.err.append(buffer, static_cast<std::size_t>(n));
  close(master);
  return result;
}

// Returns with the process started and not waited for, so a test can act while it runs; wait()
// then collects the result. A failure to start throws here, so no object exists without a process.
tool_process::tool_process(const std::vector<std::string>& args, const std::vector<std::string>& env, int out_fd)
    : process_(tool_argv(args), options(env, -1, out_fd)) {
  if (!process_.failure().empty()) throw std::runtime_error(process_.failure());
}

run_result tool_process::wait() { return checked(process_.wait()); }

temp_dir::temp_dir() : test_support::temp_dir("qalo-invoice-test") {
  if (!ok()) throw std::runtime_error(error());
}

void write_file(const std::string& path, const std::string& content) {
  if (!test_support::write_file(path, content)) throw std::runtime_error("cannot write " + path);
}

// The script needs the execute bits to be run by name, and its first line must name its
// interpreter if it is to be executed directly.
void write_converter(const std::string& dir, const std::string& script) {
  const std::string path = dir + "/rsvg-convert";
  write_file(path, script);
  if (::chmod(path.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + path + " executable");
}

// The "-" sends the extracted text to standard output, where run_program() captures it, so no file
// is left behind.
std::string pdf_text(const std::string& path) {
  run_result r = run_program({"pdftotext", path, "-"});
  if (r.status != 0) throw std::runtime_error("pdftotext failed on " + path + ": " + r.err);
  return r.out;
}

}  // namespace qalo::invoice_tool::testing
