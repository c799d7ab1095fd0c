/*
 * Counts the single-character edits between two strings and uses the count to pick the candidate
 * closest to a word.
 */
#include "qalo-invoice/suggest.h"

#include <algorithm>
#include <numeric>

namespace qalo::invoice_tool {

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // One row of the distance matrix at a time.
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      // The three choices drop a character of `a`, add one of `b`, or pair the two; `diagonal`
      // keeps the previous row's value that row[j - 1] has already overwritten.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string nearest(std::string_view word, const std::vector<std::string_view>& candidates) {
  constexpr std::size_t most_edits = 2;
  std::string best;
  std::size_t best_distance = most_edits + 1;
  for (std::string_view candidate : candidates) {
    std::size_t distance = edit_distance(word, candidate);
    // A 4-letter word allows 1 edit and a 5-letter word 2. On a tie the earlier candidate stays.
    if (distance < best_distance && 2 * distance < word.size()) {
      best = std::string(candidate);
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace qalo::invoice_tool
