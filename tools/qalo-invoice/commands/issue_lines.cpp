#include "qalo-invoice/commands/issue_lines.h"

#include <nlohmann/json.hpp>

#include "qalo-invoice/input/invoice_json.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

const std::map<std::string, std::string>& line_option_keys() {
  static const std::map<std::string, std::string> keys = {
      {"qty", "qty"},         {"unit", "unit"},       {"price", "price"},   {"discount", "discount"},
      {"vat-rate", "vat_rate"}, {"zero-rated", "zero_rated"}, {"exempt", "exempt"}};
  return keys;
}

std::vector<line_texts> paired_items(const std::vector<std::string>& order,
                                     const std::map<std::string, std::vector<std::string>>& values,
                                     std::vector<std::string>& problems) {
  std::vector<line_texts> items;
  std::map<std::string, std::size_t> used;  // how many values of each option are paired
  auto next_value = [&](const std::string& name) {
    auto given = values.find(name);
    std::size_t index = used[name]++;
    return given != values.end() && index < given->second.size() ? given->second[index] : std::string();
  };
  for (const std::string& name : order) {
    if (name == "item") {
      items.push_back({{"description", next_value(name)}});
      continue;
    }
    auto key = line_option_keys().find(name);
    if (key == line_option_keys().end()) continue;
    std::string value = next_value(name);
    if (name == "zero-rated") value = "true";
    if (items.empty()) {
      problems.push_back("--" + name + ": given before any --item");
    } else if (!items.back().emplace(key->second, value).second) {
      problems.push_back("--item " + std::to_string(items.size()) + ": --" + name + ": given twice");
    }
  }
  return items;
}

invoice_file read_invoice_file(const std::string& path, std::vector<std::string>& problems) {
  invoice_file file;
  file.where = path == "-" ? "standard input" : path;
  std::string text;
  if (std::string failure = path == "-" ? read_standard_input(text) : read_whole_file(path, text); !failure.empty()) {
    problems.push_back("--from: " + failure);
    return file;
  }
  json_read read = read_invoice_json(text);
  for (const line_problem& problem : read.problems) problems.push_back(json_message(file.where, problem));
  file.request = std::move(read.request);
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  file.object = parsed.is_object();
  file.has_lines = file.object && parsed.contains("lines");
  // Without lines the reader gave the old form's one line; its texts are
  // given back as today's options give them.
  if (read.problems.empty() && !file.has_lines && file.request.lines.size() == 1) {
    const invoice_line& line = file.request.lines.front();
    file.old_form["concept"] = line.description;
    file.old_form["subtotal"] = pence_text(line.unit_price / 100);
    if (line.vat.fixed_vat_pence) {
      file.old_form["total_vat"] = pence_text(*line.vat.fixed_vat_pence);
    } else {
      file.old_form["vat_rate"] = rate_text(line.vat.rate_basis_points);
    }
  }
  return file;
}

}  // namespace qalo::invoice_tool
