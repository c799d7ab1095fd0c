/*
 * Reads a ledger file whole into memory and sorts its lines, through read_entries(), into entries
 * and damaged ones, noting the highest number and how the file ends.
 */
#include "qalo-invoice/ledger_scan.h"

#include <cerrno>
#include <sstream>
#include <sys/stat.h>

#include "qalo-invoice/files.h"

namespace qalo::invoice_tool {

ledger_scan scan_ledger(const std::string& path, bool missing_is_empty) {
  ledger_scan scan;
  std::string content;
  std::string failure = read_whole_file(path, content);
  if (!failure.empty()) {
    struct stat st {};
    // lstat() does not follow a final link, so a ledger that is a link to a missing target is
    // still an error instead of an empty ledger.
    if (!(missing_is_empty && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT)) scan.error = failure;
    return scan;
  }
  scan.size = content.size();
  scan.ends_with_line_end = content.empty() || content.back() == '\n';
  std::istringstream input(content);
  read_entries(
      input,
      [&scan](std::size_t line, const ledger_entry& entry) {
        if (entry.record.id > scan.highest) scan.highest = entry.record.id;
        scan.entries.emplace_back(line, entry);
      },
      [&scan](std::size_t line, const std::string& reason) { scan.damaged.emplace_back(line, reason); });
  return scan;
}

}  // namespace qalo::invoice_tool
