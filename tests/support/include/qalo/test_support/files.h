#pragma once
#include <optional>
#include <string>
#include <vector>

// Whole-file helpers for tests and benchmarks.
namespace qalo::test_support {

// The whole content of the file at `path`, byte for byte; nullopt when it
// cannot be opened or read.
std::optional<std::string> read_file(const std::string& path);

// Replaces (or creates) the file at `path` with exactly `content`; false when
// it cannot be written completely.
bool write_file(const std::string& path, const std::string& content);

// Whether there is a directory entry at `path`, of any kind; a symbolic link
// counts even when what it names is gone.
bool exists(const std::string& path);

// The names of the entries directly in the directory `dir`, sorted; empty
// when it cannot be read.
std::vector<std::string> names_in(const std::string& dir);

}  // namespace qalo::test_support
