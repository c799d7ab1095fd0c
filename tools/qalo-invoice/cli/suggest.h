#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qalo::invoice_tool {

// The number of single-byte insertions, deletions, substitutions and
// swaps of two neighbours that turn `a` into `b` (optimal string
// alignment distance), so "lsit" is one edit from "list".
std::size_t edit_distance(std::string_view a, std::string_view b);

// The candidate nearest to a mistyped `word`, or "" when none is near
// enough to be what was meant: at most 2 edits away, and fewer edits than
// half the word's length. The first of equally near candidates wins.
std::string nearest(std::string_view word, const std::vector<std::string_view>& candidates);

}  // namespace qalo::invoice_tool
