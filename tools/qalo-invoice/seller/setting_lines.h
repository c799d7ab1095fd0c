#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The lines of the tool's hand-edited files of settings (the seller
// profile, the client file): "key = value" lines, blank lines and comments.
namespace qalo::invoice_tool {

// `s` without the blanks (spaces and tabs) at its start and end.
std::string_view without_blanks(std::string_view s);

// Calls `on_line` with the number (from 1) and the content, without the
// blanks around it, of each line of `text` that is neither blank nor a
// comment (its first non-blank '#'). A UTF-8 byte-order mark at the start
// and a CR before a line end are not part of a line. Stops at the first
// line for which `on_line` returns a reason, and returns
// "<file_name>:<line>: <reason>"; "" when every line passed.
std::string read_setting_lines(std::string_view text, const std::string& file_name,
                               const std::function<std::string(std::size_t line, std::string_view content)>& on_line);

// Splits a line's content "key = value" at its first '='; the value
// keeps what follows, '#' and all. False when there is no '=' or the key,
// without blanks, is empty or holds other than a-z, 0-9 and '_'.
bool split_setting(std::string_view content, std::string_view& key, std::string_view& value);

// Checks a setting's value of a form: "" on success, with `normalised` set
// to the form kept, or the reason, which quotes the value.
using setting_check = std::string (*)(std::string_view value, std::string& normalised);

// A setting's value as kept: without the blanks around it, one line that
// check_plain_text() passes, not empty when `required` ("must not be
// empty"), and, when not empty, passed by `check` (null: free text). ""
// with `kept` set, or the reason.
std::string checked_setting(std::string_view value, bool required, setting_check check, std::string& kept);

}  // namespace qalo::invoice_tool
