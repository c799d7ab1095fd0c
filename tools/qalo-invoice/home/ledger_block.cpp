/*
 * Gathers ledger lines in memory with the byte offset each will have once appended, so that one
 * write stores them and one truncation removes them.
 */
#include "qalo-invoice/home/ledger_block.h"

#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

ledger_block::ledger_block(std::uint64_t size, bool ends_with_line_end) : from_(size) {
  if (!ends_with_line_end) bytes_ += '\n';
}

void ledger_block::add(std::uint64_t number, const std::string& line) {
  ledger_place place;
  place.number = number;
  // Taken before the bytes grow: after 100 bytes without a last line end, the first line starts at
  // 101.
  place.offset = end();
  places_.push_back(place);
  bytes_ += line;
}

std::string append_block(const std::string& path, const ledger_block& block) {
  return append_whole(path, block.bytes());
}

std::string cut_block(const std::string& path, std::uint64_t from) { return truncate_to(path, static_cast<std::size_t>(from)); }

}  // namespace qalo::invoice_tool
