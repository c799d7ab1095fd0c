#pragma once
#include <atomic>
#include <string>
#include <sys/types.h>

namespace qalo::bz::detail {

// Whether a replaced file is flushed to disk before it takes its name. Either
// way a killed process leaves the old or the new file under the name; only a
// flushed one also survives a power loss. Rendered invoices are not flushed:
// they can be made again from the ledger, and flushing each doubles the cost
// of rendering; the counter is.
enum class flush { to_disk, none };

// The permission bits of a file that did not exist before.
enum class new_mode {
  rw_r__r__,   // rw-r--r--, whatever the umask
  from_umask,  // rw-rw-rw- less the process's umask, as open(2) gives
};

// Creates the new, empty file `target` + "." + six random letters or
// digits, open for reading and writing with the mode that `mode` says.
// Returns 0 with its path in `tmp` and its descriptor in `fd`, else the
// errno of the failure.
int create_temp(const std::string& target, new_mode mode, std::string& tmp, int& fd);

// Opens an unnamed file in a directory as open(2) with O_TMPFILE does; a
// variable so that tests can stand in a file system that has no unnamed
// files. Returns the descriptor, else -1 with errno set.
extern int (*open_unnamed)(const char* dir, int flags, mode_t mode);

// Whether unnamed files get their names only through /proc/self/fd, not by
// their descriptors. Set at the first refusal of the latter (kernels before
// 6.10 grant it only to privileged processes); tests set it to take that way.
extern std::atomic<bool> link_through_proc;

// Replaces the file `name` in directory `dir` by one holding exactly
// `content`, so that a crash leaves the old or the new file and never an
// empty or partial one: the bytes go to a fresh temporary file made by
// create_temp, are flushed to disk (unless `how` is flush::none), and the
// temporary file is renamed over `name`; then the directory itself is
// flushed (likewise). A file that already exists
// keeps its permission bits; a new one gets those of `mode`. Where `name`
// does not exist yet and the file system has unnamed files, the bytes go
// into an unnamed file instead, which is given the name only when complete.
//
// Returns 0 on success, else the errno of the step that failed. The
// temporary file is then gone and `name` is as it was, except when only the
// final directory flush failed: the rename has happened by then, but may not
// survive a crash.
int replace_file(const std::string& dir, const std::string& name, const std::string& content,
                 new_mode mode = new_mode::rw_r__r__, flush how = flush::to_disk);

// Makes the complete file `tmp` in directory `dir` the file `target` of the
// same directory: flushes `tmp` to disk (unless `how` is flush::none), renames
// it onto `target` and flushes `dir` (likewise). Returns 0 on success, else the errno of the step that failed; `tmp`
// is removed on failure unless the rename already happened.
int commit_file(const std::string& dir, const std::string& tmp, const std::string& target,
                flush how = flush::to_disk);

}  // namespace qalo::bz::detail
