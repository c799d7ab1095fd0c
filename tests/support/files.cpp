/*
 * Moves whole files between disk and strings through binary streams, so no byte is translated, and
 * answers questions about directory entries through std::filesystem.
 */
#include "qalo/test_support/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qalo::test_support {

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return content.str();
}

bool write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << content;
  // Buffered bytes may be written out only here, so a full disk can show up as late as this close.
  out.close();
  return !out.fail();
}

bool exists(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the link itself and does not follow it.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qalo::test_support
