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

}  // namespace qalo::invoice_tool
