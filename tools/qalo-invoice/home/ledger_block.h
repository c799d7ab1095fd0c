#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qalo-invoice/home/ledger_index.h"

namespace qalo::invoice_tool {

// The lines of a block of entries, appended to the ledger in one write so
// that a block costs one flush, and cut off again whole when its numbers
// cannot be counted.
class ledger_block {
 public:
  // A block for a ledger of `size` bytes; when its last line has no line end
  // (not `ends_with_line_end`), the block ends that line first.
  ledger_block(std::uint64_t size, bool ends_with_line_end);

  // Adds `line`, the entry_line() of the entry numbered `number`.
  void add(std::uint64_t number, const std::string& line);

  bool empty() const { return places_.empty(); }
  const std::string& bytes() const { return bytes_; }
  // Where each line added starts, in the order added.
  const std::vector<ledger_place>& places() const { return places_; }
  // The ledger's size before the block, to which cut_block() takes it back.
  std::uint64_t from() const { return from_; }
  // The ledger's size once the block is appended.
  std::uint64_t end() const { return from_ + bytes_.size(); }

 private:
  std::uint64_t from_;
  std::string bytes_;
  std::vector<ledger_place> places_;
};

// Appends `block` to the ledger at `path` with one write, then flushes it
// (append_whole()). "" or file_error().
std::string append_block(const std::string& path, const ledger_block& block);

// Cuts the ledger at `path` back to `from`, the size it had before a block
// (ledger_block::from()), the line end that block gave the line before it
// included, and flushes it. "" or file_error().
std::string cut_block(const std::string& path, std::uint64_t from);

}  // namespace qalo::invoice_tool
