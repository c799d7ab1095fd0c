/*
 * Keeps a set of numbers as sorted inclusive ranges with a gap between neighbours. Every lookup is
 * a binary search for the first range that ends at or after the number, which either holds the
 * number or lies wholly above it. insert() uses the same search after a shortcut for numbers at
 * the end.
 */
#include "qalo-invoice/home/number_set.h"

#include <algorithm>
#include <limits>

namespace qalo::invoice_tool {
namespace {

constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();

}  // namespace

void number_set::insert(std::uint64_t number) {
  // The common case first: at or just past the end.
  if (!ranges_.empty() && number >= ranges_.back().first) {
    range& last = ranges_.back();
    if (number <= last.second) return;
    // The number is above last.second here, so adding 1 cannot wrap.
    if (number == last.second + 1) {
      last.second = number;
      ++size_;
      return;
    }
    ranges_.emplace_back(number, number);
    ++size_;
    return;
  }
  // The first range that ends at or after `number`.
  auto at = std::lower_bound(ranges_.begin(), ranges_.end(), number,
                             [](const range& r, std::uint64_t n) { return r.second < n; });
  if (at != ranges_.end() && at->first <= number) return;
  // The number is known to be new from here on, so repeats are not counted.
  ++size_;
  const bool joins_next = at != ranges_.end() && number != largest && at->first == number + 1;
  const bool joins_previous = at != ranges_.begin() && std::prev(at)->second + 1 == number;
  if (joins_previous && joins_next) {
    // The previous range is widened before the erase, which invalidates `at`. With {5,5} and
    // {7,7}, inserting 6 leaves {5,7}.
    std::prev(at)->second = at->second;
    ranges_.erase(at);
  } else if (joins_previous) {
    std::prev(at)->second = number;
  } else if (joins_next) {
    at->first = number;
  } else {
    ranges_.insert(at, range{number, number});
  }
}

bool number_set::contains(std::uint64_t number) const {
  auto at = std::lower_bound(ranges_.begin(), ranges_.end(), number,
                             [](const range& r, std::uint64_t n) { return r.second < n; });
  return at != ranges_.end() && at->first <= number;
}

bool number_set::next_at_or_after(std::uint64_t number, std::uint64_t& found) const {
  auto at = std::lower_bound(ranges_.begin(), ranges_.end(), number,
                             [](const range& r, std::uint64_t n) { return r.second < n; });
  if (at == ranges_.end()) return false;
  // A number inside the range is its own answer; one in the gap before it gets the range's first.
  found = std::max(at->first, number);
  return true;
}

}  // namespace qalo::invoice_tool
