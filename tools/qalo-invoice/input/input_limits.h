#pragma once
#include <cstddef>

// The most the tool reads of what a user gives it, so that the memory it
// takes stays within a bound of these whatever it is given. What passes
// one is refused before anything is counted.
namespace qalo::invoice_tool {

// An invoice as JSON (a --from file, or standard input), a line of a batch
// file (a CSV record over several lines whole, a line of JSON Lines) and
// the rows of one invoice of a table together: 4 MiB, room for 500 lines
// of the longest texts, however escaped.
constexpr std::size_t max_invoice_bytes = std::size_t{4} << 20;

// Arrays and objects within one another in a JSON text; an invoice's
// lines are three deep.
constexpr std::size_t max_json_depth = 64;

}  // namespace qalo::invoice_tool
