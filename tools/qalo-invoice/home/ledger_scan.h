#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/number_set.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// What a ledger file holds, read whole.
struct ledger_scan {
  std::vector<std::pair<std::size_t, ledger_entry>> entries;  // (line, entry)
  std::vector<std::pair<std::size_t, std::string>> damaged;  // (line, reason)
  std::vector<std::pair<std::size_t, std::string>> word_problems;  // (line, problem) of entries
  // line -> number, for the damaged lines whose number word reads
  // (number_word()): such a line still holds its number.
  std::map<std::size_t, std::uint64_t> damaged_numbers;
  // The numbers the lines name: every entry's, void ones too, and those
  // of damaged_numbers; each was given out, whatever became of the rest
  // of its line.
  number_set named;
  // The highest number any line names: every entry, void ones too, and
  // the damaged lines of damaged_numbers.
  std::uint64_t highest = 0;
  std::size_t size = 0;        // bytes
  bool ends_with_line_end = true;  // true for an empty file
};

// Reads the ledger at `path`. A missing file reads as an empty ledger when
// `missing_is_empty`, and fails otherwise; fails with file_error() when the
// file cannot be read.
result<ledger_scan> scan_ledger(const std::string& path, bool missing_is_empty);

}  // namespace qalo::invoice_tool
