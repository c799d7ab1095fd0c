/*
 * Runs the converter as a child process and turns its outcome into one line of text. The paths
 * become its argument list, its standard error comes back through a pipe that is read to the end
 * before the child is waited for, and its exit state and the size of the PDF then decide the
 * result.
 */
#include "qalo-invoice/issue/page_pdf.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "qalo-invoice/io/files.h"

extern char** environ;

namespace qalo::invoice_tool {
namespace {

// `text` on one line: its lines joined by "; ", blanks at the ends gone.
std::string one_line(const std::string& text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Lines left empty add no separator: "a\r\n\nb" becomes "a; b".
    if (!line.empty()) out += (out.empty() ? "" : "; ") + line;
    pos = end + 1;
  }
  return out;
}

}  // namespace

std::string convert_pages(const std::vector<std::string>& svgs, const std::string& pdf) {
  const std::string name = "rsvg-convert";
  std::vector<std::string> words = {name, "-f", "pdf", "-o", pdf};
  words.insert(words.end(), svgs.begin(), svgs.end());
  std::vector<char*> argv;
  // The pointers lead into `words`, which must stay unchanged until the spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int err_pipe[2];
  // Close-on-exec keeps both pipe ends out of the converter, save for the copy made as its
  // descriptor 2.
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return name + " cannot be started: " + std::strerror(errno);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, name.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(err_pipe[1]);
  if (spawned != 0) {
    ::close(err_pipe[0]);
    // posix_spawnp() returns its error number, so that is used here and not errno.
    return name + " cannot be started: " + std::strerror(spawned);
  }
  std::string errors;
  char buffer[4096];
  // End of file comes only once no writer is left, which is why the parent closed its own write
  // end first.
  for (;;) {
    ssize_t n = ::read(err_pipe[0], buffer, sizeof buffer);
    if (n > 0) {
      // Enough to tell why; a converter in a loop of warnings is not kept whole.
      if (errors.size() < 4096) errors.append(buffer, static_cast<std::size_t>(n));
      // Output past the cap is still read, since a full pipe would block the converter and the
      // wait below would not end.
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(err_pipe[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return "cannot wait for " + name + ": " + std::strerror(errno);
  }
  std::string said = one_line(errors);
  std::string because = said.empty() ? "" : ": " + said;
  if (WIFSIGNALED(status)) return name + " was killed by signal " + std::to_string(WTERMSIG(status)) + because;
  if (!WIFEXITED(status)) return name + " ended abnormally" + because;
  if (WEXITSTATUS(status) != 0) return name + " exited with status " + std::to_string(WEXITSTATUS(status)) + because;
  // Exit status 0 alone is not enough: a missing or empty file counts as a failure too.
  result<file_facts> written = file_status(pdf);
  if (!written.ok() || written.value().size == 0) return name + " wrote no PDF" + because;
  return "";
}

}  // namespace qalo::invoice_tool
