#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qalo::invoice_tool {

// Writes "qalo-invoice: " + line + "\n" and flushes, so that the line keeps
// its place among the library's own lines on the same stream.
void report(std::ostream& err, std::string_view line);

// Writes the lines the invoice library (and the converter it runs) gave
// as a value, as they are, each ended by a line end, but for blank lines
// (empty or only blanks), which carry nothing: the converter follows some
// of its messages with one. Then flushes.
void write_library_lines(std::ostream& err, std::string_view lines);

// Reports each problem with report(), then "Try 'qalo-invoice COMMAND
// --help'." (or "Try 'qalo-invoice --help'." for an empty command). Returns
// exit_usage.
int usage_error(std::ostream& err, std::string_view command, const std::vector<std::string>& problems);

// `text` as a message may show what a user or a file gave, which a terminal
// must not obey: a tab, line feed or carriage return becomes \t, \n or \r,
// and any other control byte (0x00 to 0x1F, 0x7F), each byte of a control
// character U+0080 to U+009F and each byte that is not part of valid UTF-8
// becomes \xNN, its value in two lower-case hex digits ("a\x1b[31m",
// "caf\xe9"), as `list` shows the texts of a ledger. Printable text, a
// backslash included, is kept byte for byte.
std::string visible_text(std::string_view text);

// Appends `byte` as visible_text() shows a byte it does not keep: \t, \n,
// \r or \xNN.
void append_shown_byte(std::string& out, unsigned char byte);

// visible_text(value) between single quotes, the one way a message quotes
// a value: "'VALUE'".
std::string quoted_value(std::string_view value);

}  // namespace qalo::invoice_tool
