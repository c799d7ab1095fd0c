/*
 * Reads a ledger line by line through one callback, which parses each line, passes good entries on
 * and gathers numbers, damage and sizes in a summary. read_ledger() keeps no entry itself;
 * scan_ledger() is built on it and collects them. Both limits are applied inside the callback,
 * which ends the reading by returning false.
 */
#include "qalo-invoice/home/ledger_scan.h"

#include <atomic>
#include <iostream>
#include <optional>
#include <utility>

#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {
namespace {

// Said once in a run, however many lines hold such words and however often
// the ledger is read: the run goes on, and the words stay as they are.
void tell_unknown_word(const std::string& path, std::size_t line, const std::string& word) {
  // exchange() gives back the old value, so just the first caller sees false and reports, even if
  // several threads arrive together.
  static std::atomic<bool> told{false};
  if (told.exchange(true)) return;
  report(std::cerr, unknown_word_text(path, line, word));
}

}  // namespace

std::string unknown_word_text(const std::string& path, std::size_t line, const std::string& word) {
  return path + ":" + std::to_string(line) + ": a key this version does not know, kept as it is: " +
         visible_text(word);
}

result<ledger_summary> read_ledger(const std::string& path, bool missing_is_empty,
                                   const std::function<void(std::size_t line, issued_invoice& entry)>& on_entry,
                                   std::size_t max_lines, std::size_t max_bytes) {
  ledger_summary summary;
  // The callback can stop only after it has been given a line, so a limit of 0 is settled before
  // the file is opened.
  if (max_lines == 0) return summary;
  issued_invoice entry;
  std::vector<std::string> problems;
  std::vector<std::string> unknown;
  std::size_t start = 0;  // of the line handed over
  bool cut = false;       // stopped at max_bytes
  auto on_line = [&](const std::string& text) {
    // Checked before the line is counted or parsed, so a line that starts at the limit leaves no
    // trace. With lines of 10 bytes and max_bytes 20, the third starts at 20 and is cut.
    if (start >= max_bytes) {
      cut = true;
      return false;
    }
    // The text comes without its line end, hence the extra byte.
    start += text.size() + 1;
    const std::size_t line = ++summary.lines;
    problems.clear();
    unknown.clear();
    std::string reason = parse_entry(text, entry, &problems, &unknown);
    for (std::string& problem : problems) summary.word_problems.emplace_back(line, std::move(problem));
    if (!unknown.empty()) tell_unknown_word(path, line, unknown.front());
    // A line that does not parse can still name its number by its first word, and that number must
    // count as given out.
    std::optional<std::uint64_t> number = reason.empty() ? entry.record.id : number_word(text);
    if (number) {
      summary.named.insert(*number);
      if (*number > summary.highest) summary.highest = *number;
    }
    if (reason.empty()) {
      on_entry(line, entry);
    } else {
      summary.damaged.emplace_back(line, reason);
      if (number) summary.damaged_numbers[line] = *number;
    }
    return line < max_lines;
  };
  result<lines_read> read = read_lines(path, on_line);
  if (!read.ok()) {
    // Only a path with nothing at it may read as empty; any other failure is passed on even when
    // missing_is_empty is set.
    if (!(missing_is_empty && nothing_at(path))) return failed{read.error()};
    return ledger_summary{};
  }
  const lines_read& seen = read.value();
  // After a cut, the summary describes the ledger as if it ended at max_bytes, whatever has been
  // appended since.
  summary.size = cut ? max_bytes : seen.bytes;
  summary.ends_with_line_end = cut || seen.ends_with_line_end;
  return summary;
}

result<ledger_scan> scan_ledger(const std::string& path, bool missing_is_empty) {
  ledger_scan scan;
  // Moving the entry out is fine because read_ledger() has already copied its number and does not
  // use the entry again before the next parse.
  result<ledger_summary> summary = read_ledger(path, missing_is_empty, [&scan](std::size_t line, issued_invoice& entry) {
    scan.entries.emplace_back(line, std::move(entry));
  });
  if (!summary.ok()) return failed{summary.error()};
  // Assigns the base part alone, so the entries gathered by the callback stay.
  static_cast<ledger_summary&>(scan) = std::move(summary).value();
  return scan;
}

}  // namespace qalo::invoice_tool
