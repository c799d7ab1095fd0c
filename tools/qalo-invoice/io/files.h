#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "qalo-invoice/io/result.h"

// The file seam: every POSIX file operation of the tool and of its e-invoice
// code goes through here, so that a crash-safe write, a flush or the text of
// a file error is written once. Each returns "" or file_error() unless it
// says otherwise (io/result.h has the rule). (The invoice library keeps its own.)
// Outside it stay only the descriptors that are not the home's files: the
// home's lock (home/home_lock.cpp, a flock() held on the open directory for
// as long as the object lives), the process plumbing of the render workers
// and of the converter run for a PDF (issue/render_workers.cpp with the
// in-memory file that catches a worker's standard error, issue/page_pdf.cpp:
// pipes, forks, waits), a terminal's width and whether standard error is
// one, the build's generator of the docs (docs_main.cpp), and the test
// helpers (testing/, the validators' runs).
namespace qalo::invoice_tool {

// Every temporary file or directory that the tool makes in an invoice home
// has a name starting with this prefix, which no lasting file of the tool's
// has and a user's file is unlikely to have; `check --repair` removes only
// names that start with it and reports anything else it does not know.
inline constexpr std::string_view temporary_prefix = ".qalo-tmp-";

// Whether the file name `name` (without its directory) is one of the tool's
// temporaries.
inline bool is_temporary(std::string_view name) {
  return name.substr(0, temporary_prefix.size()) == temporary_prefix;
}

// A mkstemp()/mkdtemp() pattern for a temporary beside `path`: its
// directory, then temporary_prefix, its file name and ".XXXXXX"
// ("d/ledger" gives "d/.qalo-tmp-ledger.XXXXXX").
std::string temporary_pattern(const std::string& path);

// "<path>: <reason>", the reason being the system's text for `error_number`.
std::string file_error(const std::string& path, int error_number);

// Creates the directory `path` and any missing parents; an existing
// directory, or a symbolic link to one, is no error. Returns "" or
// file_error() of the entry that failed; for a symbolic link to nothing,
// which is left as it is, "PATH: a symbolic link to 'TARGET', which does
// not exist".
std::string make_directories(const std::string& path);

// Whether create_file_once() made the file or found one there.
enum class create_outcome { created, kept };

// Creates `path` holding `content` unless an entry of that name exists; an
// existing one is never touched. The file appears whole or not at all: it is
// written beside `path` under a temporary name, flushed to disk and then
// linked into place. Fails with file_error() of `path`.
result<create_outcome> create_file_once(const std::string& path, std::string_view content);

// The whole file; of a file longer than `max_bytes`, only its first
// max_bytes + 1 bytes, so that the caller can tell it is longer without
// holding it all (/dev/zero has no end). Fails with file_error().
result<std::string> read_whole_file(const std::string& path,
                                    std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// What read_lines() saw of the file besides its lines.
struct lines_read {
  std::size_t bytes = 0;           // read up to the last line handed over
  bool ends_with_line_end = true;  // the last line had its "\n" (true for an empty file)
};

// Reads `path` a block at a time and hands each line to `on_line` without
// its "\n", the last one too when the file does not end with one, so that
// a file of any length takes the room of its longest line. Stops after a
// line for which `on_line` returns false. Gives what it saw besides the
// lines; fails with file_error().
result<lines_read> read_lines(const std::string& path, const std::function<bool(const std::string& line)>& on_line);

// Standard input to its end, or its first max_bytes + 1 bytes when it
// gives more, as read_whole_file() reads a file. Fails with file_error()
// of "standard input".
result<std::string> read_standard_input(std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// A file open for reading, closed when the last copy goes; several readers
// may read it at once (file_lines reads at its own offset).
class open_file {
 public:
  explicit open_file(int fd) : fd_(std::make_shared<descriptor>(fd)) {}
  int fd() const { return fd_->fd; }

 private:
  struct descriptor {
    explicit descriptor(int d) : fd(d) {}
    ~descriptor();
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int fd;
  };
  std::shared_ptr<descriptor> fd_;
};

// Opens `path` for reading. Fails with file_error().
result<open_file> open_for_reading(const std::string& path);

// Copies standard input to its end into an unnamed temporary file (in
// TMPDIR, else the system's temporary directory), so that it can be read
// as often as a file; nothing is left behind, whatever ends the process.
// The copy stops within the first line longer than `max_line` bytes, after
// max_line + 1 of them, so that its reader finds that line too long
// without the rest being read. Fails with file_error() of "standard
// input", or of the temporary file.
result<open_file> copy_of_standard_input(std::size_t max_line = std::numeric_limits<std::size_t>::max());

// `file` itself when it can be read at any offset (a regular file, a
// device such as /dev/zero); else, for a named pipe or a terminal, a copy
// of what it gives, made as copy_of_standard_input() makes it, `what`
// naming it in a failure.
result<open_file> readable_at_any_offset(open_file file, const std::string& what,
                                         std::size_t max_line = std::numeric_limits<std::size_t>::max());

// An unnamed temporary file (as copy_of_standard_input() makes) holding
// `content`. Fails with file_error() of the temporary file.
result<open_file> unnamed_file_holding(std::string_view content);

// Reads the lines of an open file one at a time from byte `from` on,
// without reading ahead more than a buffer; the file's offset is left alone.
class file_lines {
 public:
  // `what` names the file in a failure. A line longer than `max_line`
  // bytes is not read whole: the reading stops there (too_long()).
  file_lines(open_file file, std::string what, std::uint64_t from = 0,
             std::size_t max_line = std::numeric_limits<std::size_t>::max());
  // The next line, without its "\n"; `line_end` tells whether it had one
  // (only the last line can lack it). False at the end, on a failure,
  // which failure() then gives (file_error() of `what`), and at a line
  // longer than max_line, and after.
  bool next(std::string& line, bool& line_end);
  // Where the line next() gives next starts.
  std::uint64_t offset() const { return offset_; }
  const std::string& failure() const { return failure_; }
  // Whether next() stopped at a line longer than max_line.
  bool too_long() const { return too_long_; }

 private:
  open_file file_;
  std::string what_;
  std::size_t max_line_;
  bool too_long_ = false;
  std::uint64_t read_at_;   // the file offset of the buffer's end
  std::uint64_t offset_;    // the file offset of buffer_[at_]
  std::string buffer_;
  std::size_t at_ = 0;
  bool ended_ = false;
  std::string failure_;
};

// Appends `bytes` to `path` (created if missing) with a single write, then
// flushes the file to disk. If the write comes out short the file is cut
// back to its old length, so no partial line remains. Returns "" or
// file_error().
std::string append_whole(const std::string& path, std::string_view bytes);

// Cuts `path` back to `size` bytes and flushes it. Returns "" or
// file_error().
std::string truncate_to(const std::string& path, std::size_t size);

// The last line of a file that does not end with a line end: where it
// starts and its bytes.
struct unterminated_line {
  std::size_t offset = 0;
  std::string text;
};

// The unterminated last line of `path`, read backwards from the end a block
// at a time; none when the file is empty, missing or ends with "\n".
// Fails with file_error() when it cannot be read.
result<std::optional<unterminated_line>> read_unterminated_line(const std::string& path);

// Writes `content` to `path`, replacing any file there, so that a crash
// leaves either the old file or the whole new one: the bytes go to a
// temporary file in the same directory, are flushed to disk, and the
// temporary is renamed over `path`; the directory is flushed last. The new
// file has mode `mode`. Returns "" or file_error() of `path` (of the
// directory when its flush fails).
std::string replace_file(const std::string& path, std::string_view content, mode_t mode = 0644);

// The directory part of `path` ("." when it has none), for temporaries
// beside it.
std::string directory_of(const std::string& path);

// Whether nothing is at `path` while the directory that would hold it is
// there, as for a home's optional file (its default then stands in); false
// when something is there or lstat() fails otherwise, which reading it
// then tells. Fails with file_error() of that directory when it is missing:
// a mistyped home is not one without the file.
result<bool> missing_beside_directory(const std::string& path);

// Flushes the directory `dir` to disk, so that a rename in it lasts.
// Returns "" or file_error() of `dir`.
std::string sync_directory(const std::string& dir);

// Writes `content` to `path`, a new file (mode 0644), or with `over` one
// there replaced in place; not flushed, for a file that is checked and
// then moved into place (move_into_place()). Returns "" or file_error().
std::string write_new_file(const std::string& path, std::string_view content, bool over = false);

// Renames `from` onto `to`; a file already at `to` is replaced and its
// permission bits kept. A new name, as most are, costs no lookup of it
// beforehand. Returns "" or file_error() of `to`.
std::string move_into_place(const std::string& from, const std::string& to);

// Makes a new directory from the mkdtemp() pattern `pattern` (ending in
// "XXXXXX"), readable by its owner alone: its name. Fails with
// file_error() of the pattern.
result<std::string> make_temporary_directory(const std::string& pattern);

// Makes the directory `path` with mode `mode`; one already there is an
// error too. Returns "" or file_error().
std::string make_new_directory(const std::string& path, mode_t mode);

// Removes `path` and, when it is a directory, all it holds; nothing there
// is no error. Returns "" or file_error().
std::string remove_tree(const std::string& path);

// Makes a temporary file in the directory `dir` and removes it again, to
// tell that files can be made there. Returns "" or file_error() of `dir`.
std::string probe_directory(const std::string& dir);

// What stat() tells of the entry at a path, a symbolic link followed.
struct file_facts {
  bool directory = false;
  bool regular = false;
  std::uint64_t size = 0;
  mode_t mode = 0;  // the permission bits
};

// The facts of `path`. Fails with file_error().
result<file_facts> file_status(const std::string& path);

// Whether stat() finds something at `path`, a symbolic link followed.
bool exists(const std::string& path);

// Whether lstat() finds an entry at `path` (a symbolic link to nothing
// included); nothing_at() whether it finds none (ENOENT). Both are false
// when lstat() fails otherwise, as when the directory cannot be searched.
bool entry_at(const std::string& path);
bool nothing_at(const std::string& path);

// Whether `path` is a regular file its user may run.
bool is_executable_file(const std::string& path);

// Opens `path` for appending, creating it empty when missing, and closes
// it again: false when fstat() then tells it is no regular file (a
// directory is refused by the opening itself). Fails with file_error().
result<bool> opens_to_append(const std::string& path);

// The room on the file system holding `path`.
struct disk_room {
  unsigned long long block = 0;            // the size of a block
  unsigned long long available_bytes = 0;  // what an unprivileged user may still write
};

// statvfs() of `path`. Fails with file_error().
result<disk_room> room_on_disk(const std::string& path);

// An entry of a directory, as listed.
struct directory_item {
  std::string name;
  bool directory = false;  // a directory, or a symbolic link to one
  bool link = false;       // a symbolic link
};

// Hands each entry of the directory `dir` ("." and ".." left out) to
// `on_item`, in the order the system lists them; stops after an entry
// for which it returns false. Returns "" or file_error() of `dir`.
std::string each_directory_item(const std::string& dir, const std::function<bool(const directory_item& item)>& on_item);

// When the standard descriptor `fd` (0, 1 or 2) is closed, opens
// /dev/null on it (for reading on 0, writing otherwise), so that no file
// opened later takes its place; whether it was closed.
bool reopen_if_closed(int fd);

}  // namespace qalo::invoice_tool
