/*
 * Does file work through POSIX calls and turns failures into text naming the path, given back as a
 * string ("" for success) or inside a failed result. Content that must appear whole is written to
 * a temporary name in the same directory, flushed, and only then given its real name by link() or
 * rename(). The line readers go through a 64 KiB buffer, and input that cannot be read at an
 * offset is first copied to an unnamed temporary. Where a descriptor must still be closed after a
 * failure, errno is saved first, since close() and unlink() may overwrite it.
 */
#include "qalo-invoice/io/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace qalo::invoice_tool {
namespace {

// Writes all of `bytes` to `fd`, resuming after interruptions and short
// writes. On failure errno tells why (EIO for a write that took nothing).
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    // After a short write, say 5 of 8 bytes, the 3 left over are what the next round writes.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the directory `path`; "" when it is made or is one already,
// else why not, naming it.
std::string make_one_directory(const std::string& path) {
  // mkdir() comes first and stat() only after EEXIST, so a directory that another process makes at
  // the same moment counts as success.
  if (::mkdir(path.c_str(), 0777) == 0) return "";
  if (errno != EEXIST) return file_error(path, errno);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? "" : file_error(path, ENOTDIR);
  // Saved now because the allocation and readlink() below may change errno.
  const int error_number = errno;
  // Told as what it is: the name is taken ("File exists") by a link to
  // nothing, which is never followed to make what it names.
  std::vector<char> target(4096);
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  // readlink() cuts a long target without saying so. A length equal to the buffer's size may be
  // such a cut, so that link gets the plain error rather than a wrong target.
  if (error_number == ENOENT && length >= 0 && static_cast<std::size_t>(length) < target.size()) {
    return path + ": a symbolic link to '" + std::string(target.data(), static_cast<std::size_t>(length)) +
           "', which does not exist";
  }
  return file_error(path, error_number);
}

}  // namespace

std::string file_error(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

std::string make_directories(const std::string& path) {
  // The search starts at 1 so that the leading "/" of an absolute path does not give an empty
  // prefix. "a/b/c" makes "a", then "a/b", and the last call makes the whole path.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    // A doubled slash, as in "a//b", gives the prefix "a/", already made as "a".
    if (prefix.back() == '/') continue;
    if (std::string failure = make_one_directory(prefix); !failure.empty()) return failure;
  }
  return make_one_directory(path);
}

result<create_outcome> create_file_once(const std::string& path, std::string_view content) {
  struct stat st {};
  // lstat() does not follow links, so even a symbolic link to nothing counts as an entry and is
  // kept. This also spares writing a temporary in the common case of an existing file.
  if (::lstat(path.c_str(), &st) == 0) return create_outcome::kept;

  std::string temporary = temporary_pattern(path);
  // mkstemp() writes the name it chose over the X's, so it needs a writable buffer ending in a
  // null byte. From then on `name` holds the real name.
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return failed{file_error(path, errno)};
  // mkstemp() makes the file with mode 0600, and fchmod() sets 0644 whatever the umask. The chain
  // stops at the first step that fails, so errno belongs to that step.
  bool written = ::fchmod(fd, 0644) == 0 && write_all(fd, content) && ::fsync(fd) == 0;
  int error_number = errno;
  // An error from close() is told only when nothing failed before it, so the first cause is not
  // hidden.
  if (::close(fd) != 0 && written) {
    written = false;
    error_number = errno;
  }
  // link() refuses to replace an existing entry, so a file that appeared
  // meanwhile is kept too.
  if (written && ::link(name.data(), path.c_str()) != 0) {
    written = false;
    error_number = errno;
  }
  ::unlink(name.data());
  // The unlink() above dropped only the temporary name; after a successful link() the file lives
  // on under `path`.
  if (written) return create_outcome::created;
  if (error_number != EEXIST) return failed{file_error(path, error_number)};
  return create_outcome::kept;
}

namespace {

// Reads `fd` to its end into `content`, or no further than the byte after
// `max_bytes`; the errno of a failed read, or 0.
int read_to_end(int fd, std::string& content, std::size_t max_bytes) {
  content.clear();
  // Without this case the largest limit plus one would wrap to 0 and nothing would be read. With
  // max_bytes 10, `most` is 11, and 11 bytes of content tell the caller that the file is longer.
  const std::size_t most = max_bytes == std::numeric_limits<std::size_t>::max() ? max_bytes : max_bytes + 1;
  char buffer[65536];
  while (content.size() < most) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, most - content.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

result<std::string> read_whole_file(const std::string& path, std::size_t max_bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed{file_error(path, errno)};
  std::string content;
  int error_number = read_to_end(fd, content, max_bytes);
  ::close(fd);
  if (error_number != 0) return failed{file_error(path, error_number)};
  return content;
}

// `line` outlives each block, so a line that crosses blocks is joined piece by piece before it is
// handed over. For "a\nbc" the callback gets "a" (bytes 2), then after the loop "bc" (bytes 4,
// ends_with_line_end false).
result<lines_read> read_lines(const std::string& path, const std::function<bool(const std::string& line)>& on_line) {
  lines_read facts;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed{file_error(path, errno)};
  std::string line;
  char buffer[65536];
  int error_number = 0;
  bool going = true;
  while (going) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_number = errno;
    if (n <= 0) break;
    const char* const last = buffer + n;
    for (const char* at = buffer; going && at < last;) {
      const char* end = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(last - at)));
      if (end == nullptr) {
        line.append(at, static_cast<std::size_t>(last - at));
        break;
      }
      line.append(at, static_cast<std::size_t>(end - at));
      // The 1 counts the line end, which is not part of `line`.
      facts.bytes += line.size() + 1;
      going = on_line(line);
      line.clear();
      at = end + 1;
    }
  }
  ::close(fd);
  // After a read error the partial line is not handed over, but lines before it already were, so a
  // caller must be ready to discard them.
  if (error_number != 0) return failed{file_error(path, error_number)};
  // Skipped when the callback asked to stop. The callback's answer for this last line no longer
  // matters.
  if (going && !line.empty()) {
    facts.bytes += line.size();
    facts.ends_with_line_end = false;
    on_line(line);
  }
  return facts;
}

result<std::string> read_standard_input(std::size_t max_bytes) {
  std::string content;
  int error_number = read_to_end(STDIN_FILENO, content, max_bytes);
  if (error_number != 0) return failed{file_error("standard input", error_number)};
  return content;
}

// Runs once, when the last open_file sharing this descriptor goes, so copies do not close the same
// number twice.
open_file::descriptor::~descriptor() {
  if (fd >= 0) ::close(fd);
}

result<open_file> open_for_reading(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed{file_error(path, errno)};
  return open_file(fd);
}

namespace {

// An unnamed temporary file open for reading and writing: O_TMPFILE in
// TMPDIR when it is set, else tmpfile()'s, unlinked at once.
result<open_file> unnamed_temporary() {
  const char* dir = std::getenv("TMPDIR");
  if (dir != nullptr && *dir != '\0') {
    // O_TMPFILE makes a file with no name in `dir`, so there is nothing to unlink and nothing left
    // after a crash.
    int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return open_file(fd);
    // EOPNOTSUPP comes from a file system without O_TMPFILE and EISDIR from a kernel that does not
    // know the flag; both fall through to tmpfile(). Any other error, such as a TMPDIR that does
    // not exist, is told instead of quietly using another directory.
    if (errno != EOPNOTSUPP && errno != EISDIR) return failed{file_error(dir, errno)};
  }
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return failed{file_error("a temporary file", errno)};
  // The duplicate keeps the unlinked file alive once fclose() closes the original, and adds the
  // close-on-exec flag.
  int fd = ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 0);
  int error_number = errno;
  std::fclose(file);
  if (fd < 0) return failed{file_error("a temporary file", error_number)};
  return open_file(fd);
}

// How much of `chunk` to copy when the line being copied has `run` bytes
// before it: all of it, or (`stop` set) up to the byte that makes a line
// longer than `max_line`. `run` becomes that of the line at its end.
std::size_t bytes_to_copy(std::string_view chunk, std::size_t max_line, std::size_t& run, bool& stop) {
  for (std::size_t at = 0; at < chunk.size();) {
    const std::size_t end = chunk.find('\n', at);
    const std::size_t part = (end == std::string_view::npos ? chunk.size() : end) - at;
    // `run` never exceeds max_line, so the subtraction cannot wrap. Comparing this way also avoids
    // run + part, which could overflow.
    if (part > max_line - run) {
      stop = true;
      // With max_line 5, run 3 and the chunk "abcdef", this gives 0 + 2 + 1 = 3: the copied line
      // then has 6 bytes, just enough for its reader to find it too long.
      return at + (max_line - run) + 1;
    }
    if (end == std::string_view::npos) {
      run += part;
      break;
    }
    // A line end was found within the limit, so the next line starts with no bytes before it.
    run = 0;
    at = end + 1;
  }
  return chunk.size();
}

// Copies what `fd` gives to its end into an unnamed temporary file, or up
// to the byte that makes a line longer than `max_line`.
result<open_file> copy_to_unnamed(int fd, const std::string& what, std::size_t max_line) {
  // `made` owns the temporary, so each early return below closes it and the file vanishes.
  result<open_file> made = unnamed_temporary();
  if (!made.ok()) return made;
  const int copy = made.value().fd();
  std::vector<char> buffer(1 << 16);
  std::size_t run = 0;
  for (bool stop = false; !stop;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed{file_error(what, errno)};
    if (n == 0) break;
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
    if (!write_all(copy, chunk.substr(0, bytes_to_copy(chunk, max_line, run, stop)))) {
      return failed{file_error("a temporary copy of " + what, errno)};
    }
  }
  // The copy's own offset is left at its end. file_lines reads with pread() and is not affected,
  // but a plain read() would find nothing.
  return made;
}

}  // namespace

result<open_file> copy_of_standard_input(std::size_t max_line) {
  return copy_to_unnamed(STDIN_FILENO, "standard input", max_line);
}

result<open_file> readable_at_any_offset(open_file file, const std::string& what, std::size_t max_line) {
  // Moving by 0 from the current place changes nothing and only asks whether the file can seek. A
  // pipe answers ESPIPE.
  if (::lseek(file.fd(), 0, SEEK_CUR) >= 0) return file;
  if (errno != ESPIPE) return failed{file_error(what, errno)};
  return copy_to_unnamed(file.fd(), what, max_line);
}

result<open_file> unnamed_file_holding(std::string_view content) {
  result<open_file> made = unnamed_temporary();
  if (made.ok() && !write_all(made.value().fd(), content)) return failed{file_error("a temporary file", errno)};
  return made;
}

file_lines::file_lines(open_file file, std::string what, std::uint64_t from, std::size_t max_line)
    : file_(std::move(file)), what_(std::move(what)), max_line_(max_line), read_at_(from), offset_(from) {}

// For "ab\ncd" the first call gives "ab" and leaves offset_ at 3. The second moves "cd" into
// `line`, reads 0 bytes, sets ended_ and gives "cd" with line_end false. The third finds nothing
// left and returns false.
bool file_lines::next(std::string& line, bool& line_end) {
  line.clear();
  if (!failure_.empty() || too_long_) return false;
  for (;;) {
    const std::size_t end = buffer_.find('\n', at_);
    // The bytes of this line found in the buffer; `line` holds those from earlier buffers. The
    // line is checked against the limit before they are added, so `line` stays within max_line_
    // and the subtraction below cannot wrap.
    const std::size_t part = (end == std::string::npos ? buffer_.size() : end) - at_;
    // A line too long is dropped, not held: the file may have no line end.
    if (part > max_line_ - line.size()) {
      too_long_ = true;
      line.clear();
      return false;
    }
    if (end != std::string::npos) {
      line.append(buffer_, at_, end - at_);
      offset_ += end + 1 - at_;
      at_ = end + 1;
      line_end = true;
      return true;
    }
    if (ended_) {
      // Only a file that ended right after a line end, or an empty one, stops here; bytes already
      // in `line` still make a last line without an end.
      if (at_ == buffer_.size() && line.empty()) return false;
      line.append(buffer_, at_, std::string::npos);
      offset_ += buffer_.size() - at_;
      at_ = buffer_.size();
      line_end = false;
      return true;
    }
    // What is left of the buffer starts the line; the buffer is filled anew.
    line.append(buffer_, at_, std::string::npos);
    offset_ += buffer_.size() - at_;
    buffer_.resize(1 << 16);
    ssize_t n;
    do {
      // Reads at read_at_ rather than at the descriptor's offset, so readers sharing one open_file
      // do not disturb each other.
      n = ::pread(file_.fd(), &buffer_[0], buffer_.size(), static_cast<off_t>(read_at_));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      failure_ = file_error(what_, errno);
      // buffer_ and at_ are reset together so that at_ stays within the buffer. failure_ makes
      // later calls return false at once.
      buffer_.clear();
      at_ = 0;
      return false;
    }
    buffer_.resize(static_cast<std::size_t>(n));
    read_at_ += static_cast<std::uint64_t>(n);
    at_ = 0;
    // The end is only noted here; the next round of the loop hands over what `line` holds.
    ended_ = n == 0;
  }
}

std::string append_whole(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return file_error(path, errno);
  struct stat st {};
  // The length before the write is what a short write is cut back to, so it must be known first.
  if (::fstat(fd, &st) != 0) {
    int error_number = errno;
    ::close(fd);
    return file_error(path, error_number);
  }
  ssize_t n;
  do {
    // One write() and not write_all(), which would resume after a short write and so append in
    // several pieces. Only an interruption that wrote nothing is repeated.
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  int error_number = errno;
  bool ok = n == static_cast<ssize_t>(bytes.size());
  if (!ok) {
    // A short write sets no errno, so the usual cause, a full disk, is told.
    if (n >= 0) error_number = ENOSPC;
    // Cut a short write back off; if even that fails, the short write is
    // still the reason told.
    bool cut = n <= 0 || ::ftruncate(fd, st.st_size) == 0;
    static_cast<void>(cut);
  } else if (::fsync(fd) != 0) {
    ok = false;
    error_number = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  return ok ? "" : file_error(path, error_number);
}

std::string truncate_to(const std::string& path, std::size_t size) {
  // Without O_CREAT a missing file is an error and is not made empty.
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return file_error(path, errno);
  bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::fsync(fd) == 0;
  int error_number = errno;
  ::close(fd);
  return ok ? "" : file_error(path, error_number);
}

result<std::optional<unterminated_line>> read_unterminated_line(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A file that does not exist yet has no unfinished line, so this is no failure.
    if (errno == ENOENT) return std::optional<unterminated_line>{};
    return failed{file_error(path, errno)};
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error_number = errno;
    ::close(fd);
    return failed{file_error(path, error_number)};
  }
  // The bytes from `start` to the end, grown a block at a time towards the
  // front until they hold a line end or the file's start.
  std::string tail;
  std::size_t start = static_cast<std::size_t>(st.st_size);
  constexpr std::size_t block = 64 * 1024;
  for (;;) {
    // For a file of 100,000 bytes the first round reads from 34,464 and the second from 0.
    const std::size_t from = start > block ? start - block : 0;
    std::string chunk(start - from, '\0');
    std::size_t got = 0;
    while (got < chunk.size()) {
      const ssize_t n = ::pread(fd, chunk.data() + got, chunk.size() - got, static_cast<off_t>(from + got));
      if (n < 0 && errno == EINTR) continue;
      // The range lies within the size fstat() gave, so reading 0 bytes means that the file has
      // shrunk since, which is told as EIO.
      if (n <= 0) {
        const int error_number = n == 0 ? EIO : errno;
        ::close(fd);
        return failed{file_error(path, error_number)};
      }
      got += static_cast<std::size_t>(n);
    }
    tail.insert(0, chunk);
    start = from;
    // The last byte is known after the first round, so a file that ends properly costs one block
    // however long it is.
    if (tail.empty() || tail.back() == '\n') {
      ::close(fd);
      return std::optional<unterminated_line>{};
    }
    const std::size_t end = tail.rfind('\n');
    if (end != std::string::npos || start == 0) {
      ::close(fd);
      // For "a\nbcd" the line end is at 1, so the result is offset 2 and "bcd". With no line end
      // and start 0, the whole file is the line.
      const std::size_t at = end == std::string::npos ? 0 : end + 1;
      return std::optional<unterminated_line>{unterminated_line{start + at, tail.substr(at)}};
    }
  }
}

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // The slash of "/name" is the root itself; cutting before it would give an empty path.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

result<bool> missing_beside_directory(const std::string& path) {
  struct stat st {};
  // ENOENT also comes when the directory itself is missing, so that case is told apart by the
  // stat() below.
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return false;
  const std::string directory = directory_of(path);
  if (::stat(directory.c_str(), &st) != 0) return failed{file_error(directory, errno)};
  return true;
}

std::string sync_directory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return file_error(dir, errno);
  bool ok = ::fsync(fd) == 0;
  int error_number = errno;
  ::close(fd);
  return ok ? "" : file_error(dir, error_number);
}

std::string temporary_pattern(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // The temporary must share the directory of `path`, since link() and rename() do not work across
  // file systems.
  return directory + std::string(temporary_prefix) + name + ".XXXXXX";
}

std::string replace_file(const std::string& path, std::string_view content, mode_t mode) {
  std::string pattern = temporary_pattern(path);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return file_error(path, errno);
  // The flush comes before the rename: otherwise a crash could leave the new name on content that
  // never reached the disk.
  bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, content) && ::fsync(fd) == 0;
  int error_number = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  if (ok && ::rename(name.data(), path.c_str()) != 0) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    ::unlink(name.data());
    return file_error(path, error_number);
  }
  // By now `path` already holds the new content. A failure here means only that the rename may not
  // outlast a crash, not that the old file is still there.
  return sync_directory(directory_of(path));
}

std::string write_new_file(const std::string& path, std::string_view content, bool over) {
  // With O_EXCL an existing entry, even a symbolic link to nothing, fails with EEXIST. With
  // O_TRUNC the existing file keeps its permission bits, as 0644 applies only to a file made here.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | (over ? O_TRUNC : O_EXCL) | O_CLOEXEC, 0644);
  if (fd < 0) return file_error(path, errno);
  bool ok = write_all(fd, content);
  int error_number = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  return ok ? "" : file_error(path, error_number);
}

std::string move_into_place(const std::string& from, const std::string& to) {
  // A new name is settled by this one call. EEXIST means that something is at `to`, and the plain
  // rename() below then replaces it.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return "";
  // EINVAL: a file system that cannot rename without replacing.
  if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return file_error(to, errno);
  struct stat old {};
  // The bits are set on `from` before the rename, so the file never shows at `to` with other
  // permissions. When nothing is at `to`, stat() fails and `from` keeps its own.
  if (::stat(to.c_str(), &old) == 0) ::chmod(from.c_str(), old.st_mode & 07777);
  return ::rename(from.c_str(), to.c_str()) == 0 ? "" : file_error(to, errno);
}

result<std::string> make_temporary_directory(const std::string& pattern) {
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp() fills in the X's in place, so the name returned is the one made, while a failure
  // tells the pattern.
  if (::mkdtemp(name.data()) == nullptr) return failed{file_error(pattern, errno)};
  return std::string(name.data());
}

std::string make_new_directory(const std::string& path, mode_t mode) {
  return ::mkdir(path.c_str(), mode) == 0 ? "" : file_error(path, errno);
}

std::string remove_tree(const std::string& path) {
  std::error_code error;
  // The form taking an error code does not throw for file system errors. Symbolic links are
  // removed themselves, not what they point to.
  std::filesystem::remove_all(path, error);
  return error ? file_error(path, error.value()) : "";
}

std::string probe_directory(const std::string& dir) {
  // "probe" only gives temporary_pattern() a file name; the path told on failure is `dir`.
  std::string probe = temporary_pattern(dir + "/probe");
  int fd = ::mkstemp(probe.data());
  if (fd < 0) return file_error(dir, errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return "";
}

result<file_facts> file_status(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return failed{file_error(path, errno)};
  file_facts facts;
  facts.directory = S_ISDIR(st.st_mode);
  facts.regular = S_ISREG(st.st_mode);
  facts.size = static_cast<std::uint64_t>(st.st_size);
  facts.mode = st.st_mode & 07777;
  return facts;
}

bool exists(const std::string& path) { return file_status(path).ok(); }

bool entry_at(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool nothing_at(const std::string& path) {
  struct stat st {};
  // errno is read only after lstat() failed, as a successful call leaves an old value there.
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool is_executable_file(const std::string& path) {
  result<file_facts> facts = file_status(path);
  // The check for a regular file is needed because access() with X_OK also succeeds on a directory
  // that may be searched.
  return facts.ok() && facts.value().regular && ::access(path.c_str(), X_OK) == 0;
}

result<bool> opens_to_append(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return failed{file_error(path, errno)};
  struct stat st {};
  // If fstat() itself fails the file counts as regular, since the opening succeeded.
  const bool irregular = ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode);
  ::close(fd);
  return !irregular;
}

result<disk_room> room_on_disk(const std::string& path) {
  struct statvfs fs {};
  if (::statvfs(path.c_str(), &fs) != 0) return failed{file_error(path, errno)};
  disk_room room;
  // f_bavail counts blocks of f_frsize bytes; f_bsize stands in where the system gives 0. So 1000
  // free blocks of 4096 bytes are 4,096,000 bytes.
  room.block = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  room.available_bytes = static_cast<unsigned long long>(fs.f_bavail) * room.block;
  return room;
}

std::string each_directory_item(const std::string& dir,
                                const std::function<bool(const directory_item& item)>& on_item) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return file_error(dir, errno);
  std::string failure;
  for (;;) {
    // readdir() returns null both at the end and on an error, and only errno tells them apart. It
    // is cleared in each round because the calls below, on_item included, may have set it.
    errno = 0;
    const dirent* found = ::readdir(listing);
    if (found == nullptr) {
      if (errno != 0) failure = file_error(dir, errno);
      break;
    }
    directory_item item;
    item.name = found->d_name;
    if (item.name == "." || item.name == "..") continue;
    // The entry's type as listed saves a look at each file of a large
    // outbox; a link, or a file system that does not list types, costs one.
    item.link = found->d_type == DT_LNK;
    item.directory = found->d_type == DT_DIR;
    if (found->d_type == DT_UNKNOWN || item.link) {
      const std::string path = dir + "/" + item.name;
      struct stat st {};
      // Both looks are needed: lstat() tells whether the entry is a link, stat() whether what it
      // leads to is a directory. An entry that vanished meanwhile is handed on with both false.
      item.link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
      item.directory = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (!on_item(item)) break;
  }
  ::closedir(listing);
  return failure;
}

bool reopen_if_closed(int fd) {
  // F_GETFD only asks for the descriptor's flags, so an open one is left untouched; EBADF is the
  // answer for a closed one.
  if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) return false;
  // open() takes the lowest free descriptor, this one, the lower ones
  // being open by now; should it land elsewhere, it is moved here.
  int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  // Neither open() nor dup2() sets close-on-exec here, so programs started later inherit the
  // descriptor too.
  if (null >= 0 && null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
  return true;
}

}  // namespace qalo::invoice_tool
