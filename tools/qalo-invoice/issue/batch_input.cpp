#include "qalo-invoice/issue/batch_input.h"

#include <algorithm>
#include <utility>

#include "qalo-invoice/input/content_hash.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/input/fields.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/input/plain_text.h"
#include "qalo-invoice/home/preflight.h"
#include "qalo-invoice/seller/profile_checks.h"

namespace qalo::invoice_tool {
namespace {

// The column of the buyer's country, which is not a record field: its
// position among the header's cells, taken out of them.
constexpr const char* country_column = "buyer_country";
std::optional<std::size_t> take_country_column(std::vector<std::string>& cells) {
  auto found = std::find(cells.begin(), cells.end(), country_column);
  if (found == cells.end()) return std::nullopt;
  std::size_t at = static_cast<std::size_t>(found - cells.begin());
  cells.erase(found);
  return at;
}

// A line as split_lines() gives it: without one CR at its end.
void drop_carriage_return(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

std::uint64_t key_of(const std::string& line) {
  content_hasher hasher;
  hasher.add(resume_text(line));
  return hasher.value();
}

}  // namespace

batch_lines::batch_lines(const batch_input& input)
    : input_(input), lines_(input.file, input.name, input.data_from), seen_(input.keys ? input.keys->size() : 0) {}

bool batch_lines::next(batch_line& line) {
  bool line_end = false;
  for (;;) {
    if (!lines_.next(line.text, line_end)) return false;
    ++number_;
    drop_carriage_return(line.text);
    if (line.text.empty()) continue;
    content_hasher key;
    key.add(resume_text(line.text));
    const std::vector<std::uint64_t>& keys = *input_.keys;
    const auto at = static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), key.value()) - keys.begin());
    if (at == keys.size() || keys[at] != key.value()) {
      // Not a line the first pass read: the file was written meanwhile.
      changed_ = input_.name + ": changed while it was read";
      return false;
    }
    line.number = number_;
    line.origin.key = key.text();
    line.origin.seq = ++seen_[at];
    return true;
  }
}

result<batch_read> read_batch(const std::string& file) {
  result<open_file> opened = file == "-" ? copy_of_standard_input() : open_for_reading(file);
  if (!opened.ok()) return failed{opened.error()};
  return parse_open_batch(file, opened.value());
}

result<batch_read> parse_open_batch(const std::string& name, open_file file) {
  batch_read read;
  batch_input& input = read.input;
  input.name = name;
  input.file = file;
  file_lines lines(file, name);
  content_hasher whole;
  std::vector<std::uint64_t> keys;
  std::string text;
  bool line_end = false;
  bool header = true;
  while (lines.next(text, line_end)) {
    whole.add(text);
    if (line_end) whole.add("\n");
    if (header) {
      header = false;
      std::string_view first = without_bom(text);
      // A file of a byte-order mark alone has no line at all.
      if (first.empty() && !line_end) break;
      std::string cells_text(first);
      drop_carriage_return(cells_text);
      input.identity = batch_hash(resume_text(cells_text));
      input.data_from = lines.offset();
      std::vector<std::string> header_cells = split_cells(cells_text);
      input.country_at = take_country_column(header_cells);
      bool country_twice = input.country_at && take_country_column(header_cells);
      header_result parsed = parse_header(header_cells);
      if (country_twice) parsed.problems.push_back(std::string("column '") + country_column + "' given twice");
      for (const std::string& problem : parsed.problems) read.problems.push_back(name + ":1: " + problem);
      input.columns = std::move(parsed.columns);
      continue;
    }
    drop_carriage_return(text);
    if (text.empty()) continue;
    ++input.data_line_count;
    keys.push_back(key_of(text));
  }
  if (!lines.failure().empty()) return failed{lines.failure()};
  if (input.identity.empty()) {
    read.problems.push_back(name + ": no header line");
    return read;
  }
  input.whole_file_hash = whole.text();
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  keys.shrink_to_fit();
  input.keys = std::make_shared<const std::vector<std::uint64_t>>(std::move(keys));
  return read;
}

batch_read parse_batch(const std::string& name, const std::string& content) {
  result<batch_read> parsed = failed{};
  if (result<open_file> file = unnamed_file_holding(content); file.ok()) {
    parsed = parse_open_batch(name, file.value());
  } else {
    parsed = failed{file.error()};
  }
  if (parsed.ok()) return std::move(parsed).value();
  batch_read read;
  read.problems.push_back(parsed.error());
  return read;
}

std::vector<std::string> fill_line(const batch_input& input, const batch_line& line, const seller_profile& profile,
                                   qalo::bz::invoice& record, invoice_amounts& amounts,
                                   std::map<std::string, std::string>& tags) {
  const std::vector<field>& columns = input.columns;
  std::vector<std::string> cells = split_cells(line.text);
  const std::size_t wanted = columns.size() + (input.country_at ? 1 : 0);
  if (cells.size() != wanted) {
    return {std::to_string(cells.size()) + " cells where the header has " + std::to_string(wanted)};
  }
  if (input.country_at) {
    std::string given = cells[*input.country_at];
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(*input.country_at));
    if (!given.empty()) {
      std::string country;
      if (std::string refusal = check_country(given, country); !refusal.empty()) {
        return {std::string(country_column) + ": " + refusal};
      }
      tags[tags::buyer_country] = country;
    }
  }
  const bool both_vats = std::count(columns.begin(), columns.end(), field::total_vat) +
                            std::count(columns.begin(), columns.end(), field::vat_rate) ==
                        2;
  field_set values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const field_info& info = all_fields()[static_cast<std::size_t>(columns[i])];
    bool vat_column = columns[i] == field::total_vat || columns[i] == field::vat_rate;
    if (both_vats && vat_column && cells[i].empty()) continue;
    values[static_cast<std::size_t>(columns[i])] = field_value{cells[i], std::string(info.column)};
  }
  std::vector<std::string> problems = fill_record(values, record, amounts);
  if (problems.empty()) {
    if (std::string fit = fit_problem(profile, record, amounts); !fit.empty()) problems.push_back(fit);
  }
  return problems;
}

}  // namespace qalo::invoice_tool
