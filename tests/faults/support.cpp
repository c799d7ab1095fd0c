/*
 * Gives the fault tests their surroundings: scratch directories, whole-file reads and writes,
 * child processes and a redirected standard error. run_tool and stderr_capture each send output to
 * a file in their own scratch_dir and return it through read_file. invoice_home saves the invoice
 * statics and PATH in SetUp and puts them back in TearDown, so a fixture that overrides either
 * must call the base version.
 */
#include "support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "invoice/invoice.h"

extern char** environ;

namespace qalo::faults {

namespace fs = std::filesystem;

scratch_dir::scratch_dir() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the X's inside this buffer, so afterwards the string holds the real path. An
  // empty TMPDIR counts as unset.
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/qalo-faults.XXXXXX";
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
  path_ = tmpl;
}

scratch_dir::~scratch_dir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Closing flushes the buffer, so a write that fails only then still shows in the stream state
  // checked below.
  out.close();
  ASSERT_TRUE(out) << "cannot write " << path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// lstat does not follow links, so a symlink whose target is missing still counts as existing.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> tree(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

int run_tool(const std::vector<std::string>& argv, std::string* output) {
  scratch_dir dir;
  const std::string out_path = dir.path() + "/output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in the order added: standard error copies the already redirected standard
  // output, so both share one file offset and neither overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  // posix_spawnp takes mutable, null-terminated pointers; args points into this copy, which must
  // outlive the call.
  std::vector<std::string> words(argv);
  std::vector<char*> args;
  for (auto& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int err = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    ADD_FAILURE() << argv[0] << " cannot be started: " << std::strerror(err);
    return -1;
  }
  int status = 0;
  // A signal can interrupt the wait, so it is retried until the child has ended and its output is
  // complete.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (output) *output = read_file(out_path);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

stderr_capture::stderr_capture() {
  std::cerr.flush();
  const std::string path = dir_.path() + "/stderr";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  // Keeps the original standard error open while descriptor 2 points at the file; finish()
  // restores it from here.
  saved_ = ::dup(STDERR_FILENO);
  ::dup2(fd, STDERR_FILENO);
  ::close(fd);
}

stderr_capture::~stderr_capture() {
  if (saved_ >= 0) finish();
}

std::string stderr_capture::finish() {
  std::cerr.flush();
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  saved_ = -1;
  return read_file(dir_.path() + "/stderr");
}

void invoice_home::SetUp() {
  saved_homedir_ = qalo::bz::invoice::homedir;
  saved_prev_id_ = qalo::bz::invoice::prev_id;
  const char* path = std::getenv("PATH");
  // Tells an unset PATH from an empty one, so that restore_path() can unset it again.
  had_path_ = path != nullptr;
  if (path) saved_path_ = path;
}

void invoice_home::TearDown() {
  qalo::bz::invoice::homedir = saved_homedir_;
  qalo::bz::invoice::prev_id = saved_prev_id_;
  restore_path();
}

void invoice_home::make_home(const std::string& home, const std::string& counter) {
  const char* source = std::getenv("QALO_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "QALO_SOURCE_DIR names the repository (set by CTest)";
  const std::string inv = home + "/invoice";
  fs::create_directories(inv);
  write_file(inv + "/template.svg", read_file(std::string(source) + "/invoice/template.svg"));
  write_file(inv + "/lastiid", counter);
  ASSERT_TRUE(qalo::bz::invoice::init(home));
}

// Builds on the PATH saved by SetUp, not the current one, so repeated calls do not stack the
// directory.
void invoice_home::put_on_path(const std::string& name, const std::string& script) {
  const std::string bin = root() + "/bin";
  fs::create_directories(bin);
  write_file(bin + "/" + name, script);
  fs::permissions(bin + "/" + name, fs::perms::owner_all);
  ::setenv("PATH", (bin + ":" + saved_path_).c_str(), 1);
}

void invoice_home::restore_path() {
  if (had_path_) {
    ::setenv("PATH", saved_path_.c_str(), 1);
  } else {
    ::unsetenv("PATH");
  }
}

}  // namespace qalo::faults
