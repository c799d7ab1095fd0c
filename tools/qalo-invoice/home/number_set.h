#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qalo::invoice_tool {

// A set of invoice numbers kept as sorted, disjoint, non-adjacent ranges, so
// that a ledger's numbers, which run almost without gaps, take a few words
// whatever the ledger's length. Inserting in ascending order (as a ledger is
// read) is constant time; any other order is still right, only slower.
class number_set {
 public:
  using range = std::pair<std::uint64_t, std::uint64_t>;  // first, last (inclusive)

  void insert(std::uint64_t number);
  bool contains(std::uint64_t number) const;
  bool empty() const { return ranges_.empty(); }
  // How many numbers it holds.
  std::uint64_t size() const { return size_; }
  // The least and the greatest number; only when not empty().
  std::uint64_t lowest() const { return ranges_.front().first; }
  std::uint64_t highest() const { return ranges_.back().second; }
  // The least number held that is >= `number`, or none.
  bool next_at_or_after(std::uint64_t number, std::uint64_t& found) const;
  const std::vector<range>& ranges() const { return ranges_; }

 private:
  std::vector<range> ranges_;
  std::uint64_t size_ = 0;
};

}  // namespace qalo::invoice_tool
