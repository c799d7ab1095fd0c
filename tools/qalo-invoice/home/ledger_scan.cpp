#include "qalo-invoice/home/ledger_scan.h"

#include <cerrno>
#include <optional>
#include <sstream>
#include <utility>
#include <sys/stat.h>

#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

result<ledger_scan> scan_ledger(const std::string& path, bool missing_is_empty) {
  ledger_scan scan;
  std::string content;
  std::string failure = read_whole_file(path, content);
  if (!failure.empty()) {
    struct stat st {};
    if (!(missing_is_empty && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT)) return failed{failure};
    return scan;
  }
  scan.size = content.size();
  scan.ends_with_line_end = content.empty() || content.back() == '\n';
  std::istringstream input(content);
  std::string text;
  for (std::size_t line = 1; std::getline(input, text); ++line) {
    ledger_entry entry;
    std::vector<std::string> problems;
    std::string reason = parse_entry(text, entry, &problems);
    for (std::string& problem : problems) scan.word_problems.emplace_back(line, std::move(problem));
    std::optional<std::uint64_t> number = reason.empty() ? entry.record.id : number_word(text);
    if (number) {
      scan.named.insert(*number);
      if (*number > scan.highest) scan.highest = *number;
    }
    if (reason.empty()) {
      scan.entries.emplace_back(line, std::move(entry));
    } else {
      scan.damaged.emplace_back(line, reason);
      if (number) scan.damaged_numbers[line] = *number;
    }
  }
  return scan;
}

}  // namespace qalo::invoice_tool
