#pragma once
#include <string>
#include <string_view>

namespace qalo::invoice_tool {

// "<path>: <reason>", the reason being the system's text for `error_number`.
std::string file_error(const std::string& path, int error_number);

// Creates the directory `path` and any missing parents; an existing
// directory is no error. Returns "" or file_error() of the entry that failed.
std::string make_directories(const std::string& path);

// Whether create_file_once() made the file or found one there.
enum class create_outcome { created, kept };
struct create_result {
  create_outcome outcome = create_outcome::kept;
  std::string error;  // empty on success, otherwise file_error()
};

// Creates `path` holding `content` unless an entry of that name exists; an
// existing one is never touched. The file appears whole or not at all: it is
// written beside `path` under a temporary name, flushed to disk and then
// linked into place.
create_result create_file_once(const std::string& path, std::string_view content);

// Reads the whole file into `content`. Returns "" or file_error().
std::string read_whole_file(const std::string& path, std::string& content);

// Reads standard input to its end into `content`. Returns "" or
// file_error() of "standard input".
std::string read_standard_input(std::string& content);

// Appends `bytes` to `path` (created if missing) with a single write, then
// flushes the file to disk. If the write comes out short the file is cut
// back to its old length, so no partial line remains. Returns "" or
// file_error().
std::string append_whole(const std::string& path, std::string_view bytes);

}  // namespace qalo::invoice_tool

namespace qalo::invoice_tool {

// Cuts `path` back to `size` bytes and flushes it. Returns "" or
// file_error().
std::string truncate_to(const std::string& path, std::size_t size);

}  // namespace qalo::invoice_tool
