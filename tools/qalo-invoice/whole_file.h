#pragma once
#include <string>
#include <string_view>

namespace qalo::invoice_tool {

// Replaces (or creates) the file `path` with `content` so that a crash at
// any moment leaves either the old file or the new one, never a mix: the
// bytes go to a temporary file in the same directory, are flushed to disk,
// the temporary is renamed over `path` and the directory itself is flushed
// so the rename survives. On failure the temporary is removed, `path` is as
// it was, and the result is file_error() of what failed; "" on success.
std::string replace_whole_file(const std::string& path, std::string_view content);

}  // namespace qalo::invoice_tool
