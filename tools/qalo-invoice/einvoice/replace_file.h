#pragma once
#include <string>
#include <string_view>

namespace qalo::invoice_tool::einvoice {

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

// Writes `content` to `path`, replacing any file there, so that a crash
// leaves either the old file or the whole new one: the bytes go to a
// temporary file in the same directory, are flushed to disk, and the
// temporary is renamed over `path`; the directory is flushed last. The new
// file has mode 0644. Returns "" or "<path>: <reason>".
std::string replace_file(const std::string& path, std::string_view content);

// Writes all of `bytes` to `fd`, resuming after interruptions and short
// writes. On failure errno tells why (EIO for a write that took nothing).
bool write_all(int fd, std::string_view bytes);

// The directory part of `path` ("." when it has none), for temporaries
// beside it.
std::string directory_of(const std::string& path);

// Flushes the directory `dir` to disk, so that a rename in it lasts.
// Returns "" or "<dir>: <reason>".
std::string sync_directory(const std::string& dir);

}  // namespace qalo::invoice_tool::einvoice
