#include "qalo-invoice/issue/batch_input.h"

#include <algorithm>
#include <utility>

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

}  // namespace

std::size_t batch_input::data_lines() const {
  return static_cast<std::size_t>(
      std::count_if(lines.begin() + (lines.empty() ? 0 : 1), lines.end(),
                    [](const std::string& line) { return !line.empty(); }));
}

result<batch_read> read_batch(const std::string& file) {
  std::string content;
  std::string failure = file == "-" ? read_standard_input(content) : read_whole_file(file, content);
  if (!failure.empty()) return failed{failure};
  return parse_batch(file, std::move(content));
}

batch_read parse_batch(const std::string& name, std::string content) {
  batch_read read;
  batch_input& input = read.input;
  input.name = name;
  input.content = std::move(content);
  input.lines = split_lines(without_bom(input.content));
  if (input.lines.empty()) {
    read.problems.push_back(name + ": no header line");
    return read;
  }
  std::vector<std::string> header_cells = split_cells(input.lines.front());
  input.country_at = take_country_column(header_cells);
  bool country_twice = input.country_at && take_country_column(header_cells);
  header_result header = parse_header(header_cells);
  if (country_twice) header.problems.push_back(std::string("column '") + country_column + "' given twice");
  for (const std::string& problem : header.problems) read.problems.push_back(name + ":1: " + problem);
  input.columns = std::move(header.columns);
  input.origins = origins_of(input.lines);
  return read;
}

std::vector<std::string> fill_line(const batch_input& input, std::size_t index, const seller_profile& profile,
                                   qalo::bz::invoice& record, invoice_amounts& amounts,
                                   std::map<std::string, std::string>& tags) {
  const std::vector<field>& columns = input.columns;
  std::vector<std::string> cells = split_cells(input.lines[index]);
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
