#include "qalo-invoice/home/ledger_scan.h"

#include <optional>
#include <utility>

#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

result<ledger_summary> read_ledger(const std::string& path, bool missing_is_empty,
                                   const std::function<void(std::size_t line, ledger_entry& entry)>& on_entry,
                                   std::size_t max_lines, std::size_t max_bytes) {
  ledger_summary summary;
  if (max_lines == 0) return summary;
  ledger_entry entry;
  std::vector<std::string> problems;
  std::size_t start = 0;  // of the line handed over
  bool cut = false;       // stopped at max_bytes
  auto on_line = [&](const std::string& text) {
    if (start >= max_bytes) {
      cut = true;
      return false;
    }
    start += text.size() + 1;
    const std::size_t line = ++summary.lines;
    problems.clear();
    std::string reason = parse_entry(text, entry, &problems);
    for (std::string& problem : problems) summary.word_problems.emplace_back(line, std::move(problem));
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
    if (!(missing_is_empty && nothing_at(path))) return failed{read.error()};
    return ledger_summary{};
  }
  const lines_read& seen = read.value();
  summary.size = cut ? max_bytes : seen.bytes;
  summary.ends_with_line_end = cut || seen.ends_with_line_end;
  return summary;
}

result<ledger_scan> scan_ledger(const std::string& path, bool missing_is_empty) {
  ledger_scan scan;
  result<ledger_summary> summary = read_ledger(path, missing_is_empty, [&scan](std::size_t line, ledger_entry& entry) {
    scan.entries.emplace_back(line, std::move(entry));
  });
  if (!summary.ok()) return failed{summary.error()};
  static_cast<ledger_summary&>(scan) = std::move(summary).value();
  return scan;
}

}  // namespace qalo::invoice_tool
