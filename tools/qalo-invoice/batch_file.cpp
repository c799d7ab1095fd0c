/*
 * Turns the text of a tab-separated file into lines and cells, and its header cells into columns.
 * split_lines() and split_cells() share split(), and parse_header() gathers its problems instead
 * of stopping at the first.
 */
#include "qalo-invoice/batch_file.h"

#include <algorithm>

namespace qalo::invoice_tool {
namespace {

// Gives one part more than there are separators, so empty parts are kept: "a\t\tb" gives "a", "",
// "b", and an empty text gives one empty part. At npos, substr takes the whole rest.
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
  if (text.empty()) return {};
  // Only one line end goes: "a\n\n" still gives "a" and an empty line.
  if (text.back() == '\n') text.remove_suffix(1);
  std::vector<std::string> lines = split(text, '\n');
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

std::string_view without_bom(std::string_view text) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
  return text;
}

std::vector<std::string> split_cells(std::string_view line) { return split(line, '\t'); }

header_result parse_header(const std::vector<std::string>& cells) {
  header_result result;
  for (const std::string& cell : cells) {
    std::optional<field> id = field_by_column(cell);
    if (!id) {
      result.problems.push_back("unknown column '" + cell + "'");
    } else if (std::find(result.columns.begin(), result.columns.end(), *id) != result.columns.end()) {
      // A repeated column is not stored again, so columns holds each field at most once.
      result.problems.push_back("column '" + cell + "' given twice");
    } else {
      result.columns.push_back(*id);
    }
  }
  for (const field_info& info : all_fields()) {
    bool present = std::find(result.columns.begin(), result.columns.end(), info.id) != result.columns.end();
    if (info.required && !present) result.problems.push_back("missing column '" + std::string(info.column) + "'");
  }
  auto has = [&result](field id) {
    return std::find(result.columns.begin(), result.columns.end(), id) != result.columns.end();
  };
  // Either of the two columns will do, so this check is on the pair, after the single required
  // ones.
  if (!has(field::total_vat) && !has(field::vat_rate)) {
    result.problems.emplace_back("missing column 'total_vat' or 'vat_rate'");
  }
  return result;
}

}  // namespace qalo::invoice_tool
