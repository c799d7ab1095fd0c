/*
 * Reads settings text line by line and checks single values. read_setting_lines() hands each line
 * with content to a callback, which can cut it with split_setting() and pass the value on to
 * checked_setting(). Problems travel back as non-empty strings. The views point into the caller's
 * text, which must outlive them.
 */
#include "qalo-invoice/seller/setting_lines.h"

#include "qalo-invoice/input/plain_text.h"
#include "qalo-invoice/seller/profile_checks.h"

namespace qalo::invoice_tool {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_key_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

std::string_view without_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string read_setting_lines(std::string_view text, const std::string& file_name,
                               const std::function<std::string(std::size_t line, std::string_view content)>& on_line) {
  // Some editors start a file with a byte-order mark; it is not part of the
  // first line.
  text = without_bom(text);
  std::size_t line_number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline empties the text. There `end + 1` would wrap to 0, remove
    // nothing and loop for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view content = without_blanks(line);
    if (content.empty() || content.front() == '#') continue;
    if (std::string reason = on_line(line_number, content); !reason.empty()) {
      return file_name + ":" + std::to_string(line_number) + ": " + reason;
    }
  }
  return "";
}

bool split_setting(std::string_view content, std::string_view& key, std::string_view& value) {
  std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return false;
  key = without_blanks(content.substr(0, equals));
  // Still has its blanks; checked_setting() takes them off.
  value = content.substr(equals + 1);
  bool ok = !key.empty();
  for (char c : key) ok = ok && is_key_char(c);
  return ok;
}

std::string checked_setting(std::string_view value, bool required, setting_check check, std::string& kept) {
  value = without_blanks(value);
  // Blanks are already gone from the ends, so a tab there passes while one inside the value is
  // refused.
  if (std::string problem = check_plain_text(value); !problem.empty()) return problem;
  std::string normalised(value);
  if (value.empty()) {
    if (required) return "must not be empty";
  } else if (check != nullptr) {
    if (std::string problem = check(value, normalised); !problem.empty()) return problem;
  }
  // Set only here, so a refused value leaves the caller's `kept` unchanged.
  kept = normalised;
  return "";
}

}  // namespace qalo::invoice_tool
