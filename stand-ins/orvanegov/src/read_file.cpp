/*
 * Reads a file through a POSIX descriptor in pieces of up to 64 KiB, mapping errno values to
 * static texts.
 */
#include "qalo/gov/io/read_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qalo::gov::io {
namespace {

const char* open_error(int err) {
  switch (err) {
    case ENOENT: return "KO 60101 File not found";
    case EACCES: return "KO 60102 Permission denied";
    default: return "KO 60103 Cannot open file";
  }
}

}  // namespace

const char* read_file_(const std::string& path, std::vector<unsigned char>& content) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return open_error(errno);

  // Bytes are appended as they arrive and cut off again on a read error.
  const std::size_t kept = content.size();
  unsigned char buf[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0) {
      // A signal arrived before any byte was read, so retrying loses nothing.
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno.
      const int err = errno;
      ::close(fd);
      content.resize(kept);
      // Opening a directory read-only succeeds on Linux, so the error appears only here.
      return err == EISDIR ? "KO 60104 Is a directory" : "KO 60105 Read error";
    }
    // Zero means end of file; an empty file succeeds and adds nothing.
    if (got == 0) break;
    content.insert(content.end(), buf, buf + got);
  }
  ::close(fd);
  return nullptr;
}

}  // namespace qalo::gov::io
