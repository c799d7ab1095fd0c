#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/number_set.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// Where an issued ledger entry is: its number and the byte offset of its
// line, which entry_at() reads again.
struct ledger_place {
  std::uint64_t number = 0;
  std::uint64_t offset = 0;
};

// What numbering and resuming a batch need of a ledger, read line by line
// and kept in a size that grows with the ledger's batch entries alone (a few
// words each), never with its text.
struct ledger_index {
  // The numbers the lines name: every entry's, void ones too, and those of
  // damaged lines whose number word reads (number_word()).
  number_set named;
  std::uint64_t highest = 0;       // the highest of them, 0 for none
  std::size_t size = 0;            // bytes
  bool ends_with_line_end = true;  // true for an empty file

  // The last issued (not void) entry holding a batch line: by the batch's
  // identity, the line's key and seq (tags batch, key, seq), or for the
  // entries older versions wrote (batch=H line=N, no key) by the whole
  // file's hash and the line number. None when no entry holds it.
  std::optional<ledger_place> find(std::uint64_t identity, std::uint64_t key, std::uint64_t seq) const;
  std::optional<ledger_place> find_older(std::uint64_t whole_file_hash, std::uint64_t line) const;

  // One row per batch entry, sorted by (older, batch, which) with the last
  // entry of each kept: which is seq, or the line number for older rows.
  struct row {
    std::uint64_t batch;
    std::uint64_t key;    // 0 for older rows
    std::uint64_t which;
    bool older;
    ledger_place place;
  };
  std::vector<row> rows;
};

// Reads the ledger at `path` line by line. A missing file reads as an empty
// ledger; fails with file_error() when the file cannot be read.
result<ledger_index> index_ledger(const std::string& path);

// The entry whose line starts at byte `offset` of the ledger at `path`,
// as parse_entry() reads it. Fails with file_error(), or "PATH: no ledger
// entry at byte N" when what is there does not read.
result<issued_invoice> entry_at(const std::string& path, std::uint64_t offset);

}  // namespace qalo::invoice_tool
