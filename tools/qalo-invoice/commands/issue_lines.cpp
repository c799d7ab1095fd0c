/*
 * Turns line options or a JSON file into the lines of an invoice. The option setter files values
 * by name, and paired_items() later joins them again with the order of the command line, so the
 * two records must stay in step. item_lines() reads the paired texts as invoice lines, while
 * read_invoice_file() hands a file's text to the JSON reader. Neither stops at a bad value:
 * problems gather in the caller's vector, which must be looked at before the result is used.
 */
#include "qalo-invoice/commands/issue_lines.h"

#include "qalo-invoice/cli/option_names.h"
#include "qalo-invoice/input/fields.h"
#include "qalo-invoice/input/input_limits.h"
#include "qalo-invoice/input/invoice_json.h"
#include "qalo-invoice/input/line_problem.h"
#include "qalo-invoice/input/line_totals.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/issue/whole_invoice.h"

namespace qalo::invoice_tool {

namespace {

// The line options after --item, as the help shows them, but the rate,
// which goes before --zero-rated: each one's value's name and help.
struct line_option_help {
  std::string_view name;
  // Empty marks an option without a value; is_line_option() and item_options() both go by that.
  std::string_view value;
  std::string_view help;
};
const std::vector<line_option_help>& line_options() {
  static const std::vector<line_option_help> options = {
      {"qty", "Q", "the line's quantity, up to 4 decimals"},
      {"unit", "CODE", "the line's unit, e.g. HUR, DAY, MTR (default\nC62, one)"},
      {"price", "P", "the line's price of one unit before VAT, up to\n4 decimals"},
      {"discount", "PCT", "the line's discount in percent"},
      {"zero-rated", "", "the line is zero-rated"},
      {"exempt", "REASON", "the line is exempt from VAT, for REASON"},
  };
  return options;
}

// Whether `name` is a line option after --item; `bare` when it takes no value.
bool is_line_option(std::string_view name, bool& bare) {
  bare = false;
  // The rate is not in the table, so it is tested apart; it takes a value.
  if (name == rate_option()) return true;
  for (const line_option_help& option : line_options()) {
    if (option.name != name) continue;
    bare = option.value.empty();
    return true;
  }
  return false;
}

// A line option: its values kept in order, to be paired with the --item
// before each (paired_items()).
option_entry line_option(std::string_view name, std::string_view value, std::string help) {
  option_entry option;
  option.name = name;
  option.value = value;
  option.max_count = static_cast<int>(max_lines);
  option.help = std::move(help);
  // The cast holds only when the command's arguments are a lines_args, so these options belong to
  // no other kind of command.
  option.set = [](command_args& args, std::string_view given_name, const std::string& given) {
    static_cast<lines_args&>(args).line_values[std::string(given_name)].push_back(given);
    return std::string();
  };
  return option;
}

}  // namespace

// Drops the leading "--" of the flag, since names are compared without it here.
std::string_view rate_option() { return all_fields()[static_cast<std::size_t>(field::vat_rate)].flag.substr(2); }

bool has_items(const lines_args& args) { return args.line_values.count(std::string(item_option)) != 0; }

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
    if (name == item_option) {
      items.push_back({{"description", next_value(name)}});
      continue;
    }
    bool bare = false;
    if (!is_line_option(name, bare)) continue;
    // Taken before the checks below, so that a refused option still uses up its value and later
    // lines keep theirs.
    std::string value = next_value(name);
    if (bare) value = "true";
    // emplace() leaves the first value in place when the key is already there, and its false is
    // what reports the second.
    if (items.empty()) {
      problems.push_back("--" + name + ": given before any --item");
    } else if (!items.back().emplace(key_of_option(name), value).second) {
      problems.push_back("--item " + std::to_string(items.size()) + ": --" + name + ": given twice");
    }
  }
  return items;
}

std::vector<option_entry> item_options(const std::string& rate_help) {
  std::vector<option_entry> options = {
      line_option(item_option, "TEXT", "a line: its description; the line options\nthat follow are its own")};
  for (const line_option_help& option : line_options()) {
    // The rate goes in front of the one option without a value, zero-rated; a second such option
    // in the table would list the rate twice.
    if (option.value.empty() && !rate_help.empty()) options.push_back(line_option(rate_option(), "R", rate_help));
    options.push_back(line_option(option.name, option.value, std::string(option.help)));
  }
  return options;
}

std::vector<invoice_line> item_lines(const std::vector<std::string>& order,
                                     const std::map<std::string, std::vector<std::string>>& values,
                                     std::vector<std::string>& problems) {
  std::vector<line_texts> items = paired_items(order, values, problems);
  std::vector<line_problem> line_problems;
  std::vector<invoice_line> lines;
  // Lines are counted from 1, as in the messages of paired_items().
  for (std::size_t i = 0; i < items.size(); ++i) lines.push_back(read_line(items[i], i + 1, line_problems));
  for (const line_problem& problem : line_problems) problems.push_back(option_message(problem));
  return lines;
}

invoice_file read_invoice_file(const std::string& path, std::vector<std::string>& problems) {
  invoice_file file;
  file.where = path == "-" ? "standard input" : path;
  // Read no further than the limit: a file may have no end (/dev/zero).
  result<std::string> given = path == "-" ? read_standard_input(max_invoice_bytes)
                                          : read_whole_file(path, max_invoice_bytes);
  std::string failure = given.error();
  // A text of exactly max_invoice_bytes passes.
  if (failure.empty() && given.value().size() > max_invoice_bytes) failure = file.where + ": " + reason::too_large();
  if (!failure.empty()) {
    problems.push_back("--from: " + failure);
    return file;
  }
  json_read read = read_invoice_json(given.value());
  for (const line_problem& problem : read.problems) problems.push_back(json_message(file.where, problem));
  // The request is passed on even when there are problems.
  file.request = std::move(read.request);
  file.object = read.object;
  file.has_lines = read.has_lines;
  // Without lines the reader gave the old form's one line; its texts are
  // given back as today's options give them.
  if (read.problems.empty() && !file.has_lines && file.request.lines.size() == 1) {
    file.old_form = old_form_texts(file.request.lines.front());
  }
  return file;
}

}  // namespace qalo::invoice_tool
