#include "qalo-invoice/issue/batch_resume.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <utility>

#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {
namespace {

// The tag's value as a whole number of 1 or more, or 0.
std::size_t count_tag(const ledger_entry& entry, const char* key) {
  std::string text = entry.tag(key);
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<std::size_t>(std::strtoull(text.c_str(), nullptr, 10));
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::vector<std::optional<ledger_entry>> earlier_entries(const ledger_scan& ledger, const batch_origins& origins,
                                                         const std::string& whole_file_hash) {
  std::map<std::pair<std::string, std::size_t>, std::size_t> by_content;  // (key, seq) -> line index
  for (std::size_t i = 0; i < origins.lines.size(); ++i) {
    if (!origins.lines[i].key.empty()) by_content[{origins.lines[i].key, origins.lines[i].seq}] = i;
  }
  std::vector<std::optional<ledger_entry>> earlier(origins.lines.size());
  for (const auto& [line, entry] : ledger.entries) {
    if (entry.is_void()) continue;
    const std::string batch = entry.tag(tags::batch);
    if (batch.empty()) continue;
    if (entry.tags.count(tags::key) != 0) {
      if (batch != origins.identity) continue;
      auto found = by_content.find({entry.tag(tags::key), count_tag(entry, tags::seq)});
      if (found != by_content.end()) earlier[found->second] = entry;
    } else if (batch == whole_file_hash) {
      // Older entries: the line number in a file of exactly these bytes.
      std::size_t number = count_tag(entry, tags::line);
      if (number >= 2 && number <= earlier.size() && !origins.lines[number - 1].key.empty()) {
        earlier[number - 1] = entry;
      }
    }
  }
  return earlier;
}

bool files_missing(const ledger_entry& entry) {
  qalo::bz::invoice record = renderable(entry);
  const bool pdf = mode_of(entry) == render_mode::pdf;
  const std::string syntax = entry.tag(tags::einvoice);
  const bool einvoice = !syntax.empty() && syntax != "none";
  return !exists(record.outbox_path(pdf ? ".pdf" : ".svg")) || (einvoice && !exists(record.outbox_path(".xml")));
}

}  // namespace qalo::invoice_tool
