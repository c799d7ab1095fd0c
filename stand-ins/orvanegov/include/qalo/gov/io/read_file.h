#pragma once
#include <string>
#include <vector>

namespace qalo::gov::io {

// Reads the whole file at `path` and appends its bytes to `content`.
// Returns nullptr on success; otherwise a fixed, static error text of the
// form "KO nnnnn Sentence", and `content` is left as it was.
const char* read_file_(const std::string& path, std::vector<unsigned char>& content);

}  // namespace qalo::gov::io
