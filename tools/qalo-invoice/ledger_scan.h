#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/ledger.h"

namespace qalo::invoice_tool {

// What a ledger file holds, read whole.
struct ledger_scan {
  std::string error;  // file_error() when the file could not be read
  std::vector<std::pair<std::size_t, ledger_entry>> entries;  // (line, entry)
  std::vector<std::pair<std::size_t, std::string>> damaged;  // (line, reason)
  std::uint64_t highest = 0;   // the highest number of any entry, void ones too
  std::size_t size = 0;        // bytes
  bool ends_with_line_end = true;  // true for an empty file
};

// Reads the ledger at `path`. A missing file reads as an empty ledger when
// `missing_is_empty`, and as an error otherwise.
ledger_scan scan_ledger(const std::string& path, bool missing_is_empty);

}  // namespace qalo::invoice_tool
