#include "qalo-invoice/home/cut_off_line.h"

#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/outbox_numbers.h"

namespace qalo::invoice_tool {

namespace {

// Whether `line` reads as an entry with no word problem (a key this version
// does not know is none: a newer version wrote it).
bool reads_whole(const std::string& line) {
  issued_invoice entry;
  std::vector<std::string> word_problems;
  return parse_entry(line, entry, &word_problems).empty() && word_problems.empty();
}

}  // namespace

result<std::optional<unterminated_line>> cut_off_line(const home_paths& paths, std::uint64_t counter) {
  result<std::optional<unterminated_line>> last = read_unterminated_line(paths.ledger);
  if (!last.ok() || !last.value()) return last;
  const std::string& text = last.value()->text;
  const std::optional<std::uint64_t> number = number_word(text);
  const std::uint64_t base = qalo::bz::invoice::base_id;
  const bool past_counter = !number || *number <= base || *number - base > counter;
  if (past_counter) return last;
  // The number counted last, but neither whole nor rendered: the invoice
  // library's own close() counts a number before its line is written. An
  // earlier number's line, or one whose outbox cannot be read, is kept as
  // the damage it may be.
  if (*number - base != counter || reads_whole(text)) return std::optional<unterminated_line>{};
  result<bool> rendered = outbox_holds(paths, *number);
  if (!rendered.ok() || rendered.value()) return std::optional<unterminated_line>{};
  return last;
}

std::string remove_cut_off_line(const home_paths& paths, const unterminated_line& line) {
  // The file may have changed since it was read: cut only what was read.
  result<std::optional<unterminated_line>> now = read_unterminated_line(paths.ledger);
  if (!now.ok()) return now.error();
  // A line that is gone or changed leaves nothing to cut, which counts as success.
  if (!now.value() || now.value()->offset != line.offset || now.value()->text != line.text) return "";
  return truncate_to(paths.ledger, line.offset);
}

namespace {

const char* const cut_off_words = "its last line was cut off by a run stopped while writing it, before its number was "
                                  "given out";

}  // namespace

std::string cut_off_text(const std::string& ledger) { return ledger + ": " + cut_off_words; }

std::string cut_off_line_text(const std::string& ledger, std::size_t line) {
  return ledger + ":" + std::to_string(line) + ": " + cut_off_words;
}

}  // namespace qalo::invoice_tool
