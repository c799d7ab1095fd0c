/*
 * Cuts a batch file's text into lines and cells, gives its data lines identities that a rerun can
 * match, and checks the header's columns. Lines and cells come from the same splitter, which keeps
 * empty parts, so a cell's place still tells its column. Origins need the lines in file order,
 * header first, because repeats are counted from the top.
 */
#include "qalo-invoice/input/batch_file.h"

#include <algorithm>
#include <map>

#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/input/content_hash.h"

namespace qalo::invoice_tool {
namespace {

// Gives one part more than there are separators, so an empty text is one empty part.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    std::size_t at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

std::vector<std::string> split_lines(std::string_view text) {
  // Without this, split() would make an empty text one empty line.
  if (text.empty()) return {};
  if (text.back() == '\n') text.remove_suffix(1);
  std::vector<std::string> lines = split(text, '\n');
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

std::string_view resume_text(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

batch_origins origins_of(const std::vector<std::string>& lines) {
  batch_origins origins;
  origins.lines.resize(lines.size());
  if (lines.empty()) return origins;
  origins.identity = batch_hash(resume_text(lines.front()));
  std::map<std::string, std::size_t> seen;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    line_origin& origin = origins.lines[i];
    origin.key = batch_hash(resume_text(lines[i]));
    // A new key starts from 0 in the map, so lines A, B, A get seq 1, 1, 2.
    origin.seq = ++seen[origin.key];
  }
  return origins;
}

std::vector<std::string> split_cells(std::string_view line) { return split(line, '\t'); }

header_result parse_header(const std::vector<std::string>& cells, bool with_client) {
  header_result result;
  for (const std::string& cell : cells) {
    std::optional<field> id = field_by_column(cell);
    if (!id) {
      result.problems.push_back("unknown column " + quoted_value(cell));
    } else if (std::find(result.columns.begin(), result.columns.end(), *id) != result.columns.end()) {
      result.problems.push_back("column " + quoted_value(cell) + " given twice");
    } else {
      // A faulty cell adds no column, so columns match the cells by place only while problems is
      // empty.
      result.columns.push_back(*id);
    }
  }
  for (const field_info& info : all_fields()) {
    bool present = std::find(result.columns.begin(), result.columns.end(), info.id) != result.columns.end();
    const bool client_gives = with_client && (info.id == field::client_ref || info.id == field::due_date);
    // Without its column every invoice is issued today.
    const bool today = info.id == field::issue_date;
    if (info.required && !present && !client_gives && !today) result.problems.push_back("missing column " + quoted_value(info.column));
  }
  auto has = [&result](field id) {
    return std::find(result.columns.begin(), result.columns.end(), id) != result.columns.end();
  };
  // Either column will do, so the pair is checked apart from the columns required singly.
  if (!has(field::total_vat) && !has(field::vat_rate)) {
    result.problems.emplace_back("missing column 'total_vat' or 'vat_rate'");
  }
  return result;
}

}  // namespace qalo::invoice_tool
