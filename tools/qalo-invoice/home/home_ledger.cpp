/*
 * Uses the counter to find a last line that a stopped run cut off, ends the ledger scan before it,
 * and keeps that line in the summary, from which a lookup that finds no entry can explain the gap.
 */
#include "qalo-invoice/home/home_ledger.h"

#include <limits>
#include <optional>
#include <utility>

#include "qalo-invoice/home/cut_off_line.h"
#include "qalo-invoice/home/library_statics.h"
#include "qalo-invoice/home/store.h"

namespace qalo::invoice_tool {

result<std::optional<unterminated_line>> home_cut_off_line(const home_paths& paths) {
  // The counter first: a line written after it was read is no cut line.
  const std::optional<std::uint64_t> counter = read_counter(paths);
  // An empty success, not a failure: read_home_ledger() would pass a failure on and read no
  // entries.
  if (!counter) return std::optional<unterminated_line>{};
  return cut_off_line(paths, *counter);
}

result<ledger_summary> read_home_ledger(const home_paths& paths,
                                        const std::function<void(std::size_t line, issued_invoice& entry)>& on_entry) {
  result<std::optional<unterminated_line>> found = home_cut_off_line(paths);
  if (!found.ok()) return failed{found.error()};
  std::optional<unterminated_line> cut = std::move(found).value();
  // With no cut line the bound is the largest size_t, so no line is held back.
  result<ledger_summary> read = read_ledger(paths.ledger, false, on_entry, std::numeric_limits<std::size_t>::max(),
                                            cut ? cut->offset : std::numeric_limits<std::size_t>::max());
  if (!read.ok()) return read;
  ledger_summary summary = std::move(read).value();
  summary.cut_off = std::move(cut);
  return summary;
}

std::string cut_off_naming(const home_store& store, const ledger_summary& summary, std::uint64_t number) {
  if (!summary.cut_off || number_word(summary.cut_off->text) != number) return "";
  return cut_off_line_text(store.name_of(store_part::ledger), summary.lines + 1);
}

bool has_ledger_file(const home_paths& paths) { return exists(paths.ledger); }

std::string not_in_ledger(const std::string& why) {
  return why.empty() ? "not in the ledger" : "not in the ledger (" + why + ")";
}

}  // namespace qalo::invoice_tool
