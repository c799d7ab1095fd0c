/*
 * Indexes the ledger in one pass over its lines, so that the entry of a batch line is found by
 * binary search and then read alone from its byte offset. index_ledger() fills and sorts the rows,
 * find() and find_older() search them by that same order, and entry_at() parses the line a found
 * place points to.
 */
#include "qalo-invoice/home/ledger_index.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/input/content_hash.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {
namespace {

// The place is left out, so two entries for the same batch line compare equal. Rows of the older
// form sort after the others, as false is less than true.
auto order(const ledger_index::row& r) { return std::make_tuple(r.older, r.batch, r.key, r.which); }

// The row for a batch entry, when it is one that a line can be found by.
std::optional<ledger_index::row> row_of(const issued_invoice& entry, std::uint64_t offset) {
  if (entry.is_void()) return std::nullopt;
  ledger_index::row row{};
  const batch_origin& origin = entry.batch;
  if (!hash_value(origin.batch, row.batch)) return std::nullopt;
  row.place = {entry.record.id, offset};
  if (!origin.key.empty()) {
    // A missing seq becomes 0, which no occurrence has, and gives no row.
    row.which = origin.seq.value_or(0);
    if (!hash_value(origin.key, row.key) || row.which == 0) return std::nullopt;
  } else {
    // The key stays 0 here and the line number takes the place of seq; find_older() builds its
    // wanted row the same way.
    row.older = true;
    row.which = origin.line.value_or(0);
    if (row.which < 2) return std::nullopt;
  }
  return row;
}

}  // namespace

std::optional<ledger_place> ledger_index::find(std::uint64_t identity, std::uint64_t key, std::uint64_t seq) const {
  const row wanted{identity, key, seq, false, {}};
  auto it = std::lower_bound(rows.begin(), rows.end(), wanted,
                             [](const row& a, const row& b) { return order(a) < order(b); });
  if (it == rows.end() || order(*it) != order(wanted)) return std::nullopt;
  return it->place;
}

std::optional<ledger_place> ledger_index::find_older(std::uint64_t whole_file_hash, std::uint64_t line) const {
  const row wanted{whole_file_hash, 0, line, true, {}};
  auto it = std::lower_bound(rows.begin(), rows.end(), wanted,
                             [](const row& a, const row& b) { return order(a) < order(b); });
  if (it == rows.end() || order(*it) != order(wanted)) return std::nullopt;
  return it->place;
}

result<ledger_index> index_ledger(const std::string& path) {
  ledger_index index;
  result<open_file> opened = open_for_reading(path);
  if (!opened.ok()) {
    // No ledger yet is an empty index; any other failure to open is an error.
    if (nothing_at(path)) return index;
    return failed{opened.error()};
  }
  file_lines lines(opened.value(), path);
  std::string text;
  bool line_end = true;
  for (std::uint64_t offset = 0; lines.next(text, line_end); offset = lines.offset()) {
    issued_invoice entry;
    std::string reason = parse_entry(text, entry);
    // A damaged line gets no row, but the number it still names counts in `named` and `highest`.
    std::optional<std::uint64_t> number = reason.empty() ? entry.record.id : number_word(text);
    if (number) {
      index.named.insert(*number);
      index.highest = std::max(index.highest, *number);
    }
    if (!reason.empty()) continue;
    if (std::optional<ledger_index::row> row = row_of(entry, offset)) index.rows.push_back(*row);
  }
  // A failed read ends the loop just as the ledger's end does, and would otherwise pass for a
  // shorter ledger.
  if (!lines.failure().empty()) return failed{lines.failure()};
  index.size = static_cast<std::size_t>(lines.offset());
  index.ends_with_line_end = line_end;
  // The last entry of each line wins, as it is the one a rerun found last.
  std::stable_sort(index.rows.begin(), index.rows.end(),
                   [](const ledger_index::row& a, const ledger_index::row& b) { return order(a) < order(b); });
  std::vector<ledger_index::row> kept;
  for (std::size_t i = 0; i < index.rows.size(); ++i) {
    // Equal rows are still in ledger order after the stable sort: of three at offsets 0, 80 and
    // 200, only the one at 200 is kept.
    if (i + 1 < index.rows.size() && order(index.rows[i + 1]) == order(index.rows[i])) continue;
    kept.push_back(index.rows[i]);
  }
  kept.shrink_to_fit();
  index.rows = std::move(kept);
  return index;
}

result<issued_invoice> entry_at(const std::string& path, std::uint64_t offset) {
  result<open_file> opened = open_for_reading(path);
  if (!opened.ok()) return failed{opened.error()};
  file_lines lines(opened.value(), path, offset);
  std::string text;
  bool line_end = false;
  issued_invoice entry;
  if (!lines.next(text, line_end)) {
    return failed{lines.failure().empty() ? path + ": no ledger entry at byte " + std::to_string(offset)
                                          : lines.failure()};
  }
  // Word problems do not make the reason non-empty, so an entry with a repeated key is still
  // returned.
  if (!parse_entry(text, entry).empty()) return failed{path + ": no ledger entry at byte " + std::to_string(offset)};
  return entry;
}

}  // namespace qalo::invoice_tool
