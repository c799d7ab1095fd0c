#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/number_set.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// What a ledger file holds besides its entries: it grows with the damage
// found, not with the ledger's length, so a ledger of any length is read
// in the room of a few lines.
struct ledger_summary {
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
  std::size_t lines = 0;
  std::size_t size = 0;        // bytes
  bool ends_with_line_end = true;  // true for an empty file
  // read_home_ledger(): the ledger's last line when a stopped run cut it
  // off (cut_off_line()). It is not read: it is line `lines` + 1, and holds
  // no number.
  std::optional<unterminated_line> cut_off;
};

// What a ledger file holds, read whole.
struct ledger_scan : ledger_summary {
  std::vector<std::pair<std::size_t, issued_invoice>> entries;  // (line, entry)
};

// "PATH:LINE: a key this version does not know, kept as it is: WORD", of a
// word a newer version wrote (visible_text() of it).
std::string unknown_word_text(const std::string& path, std::size_t line, const std::string& word);

// Reads the ledger at `path` a line at a time: each entry that reads goes
// to `on_entry` with its line number (1 for the first), and is not kept;
// the rest fills the summary. The first word of a key this version does
// not know is told on standard error (report(), unknown_word_text()), once
// in the process's life. Reads no further than `max_lines` lines, so
// that a second reading sees what the first did while lines are appended,
// and no line that starts at or past `max_bytes` (the summary then ends
// there, with a line end).
// A missing file reads as an empty ledger when `missing_is_empty`, and
// fails otherwise; fails with file_error() when the file cannot be read.
result<ledger_summary> read_ledger(const std::string& path, bool missing_is_empty,
                                   const std::function<void(std::size_t line, issued_invoice& entry)>& on_entry,
                                   std::size_t max_lines = std::numeric_limits<std::size_t>::max(),
                                   std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// read_ledger() keeping every entry.
result<ledger_scan> scan_ledger(const std::string& path, bool missing_is_empty);

}  // namespace qalo::invoice_tool
