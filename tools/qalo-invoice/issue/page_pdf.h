#pragma once
#include <string>
#include <vector>

namespace qalo::invoice_tool {

// Converts the SVG pages `svgs`, in order, into the one PDF `pdf` with the
// external converter (rsvg-convert, found on the search path), started
// without a shell, each path (absolute, so never read as an option) one
// argument, its standard input and output
// the null device. Returns "" when it exited with status 0 and wrote a
// PDF; otherwise one line: why it could not start, or "rsvg-convert exited
// with status N" (or "was killed by signal N") followed by ": " and what it
// wrote on its standard error, its lines joined by "; ", when it wrote any.
std::string convert_pages(const std::vector<std::string>& svgs, const std::string& pdf);

}  // namespace qalo::invoice_tool
