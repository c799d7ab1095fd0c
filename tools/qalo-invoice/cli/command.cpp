/*
 * Builds and marks the entries of a command's option table, translates the table for the parser,
 * words the problems of the positional arguments given, and splits or spells out choices. The
 * functions keep no state between calls, and problems come back as lines of text for the caller to
 * report.
 */
#include "qalo-invoice/cli/command.h"

#include <algorithm>
#include <utility>

#include "qalo-invoice/cli/messages.h"


namespace qalo::invoice_tool {

// The words are views into text, so its characters must outlive the result.
std::vector<std::string_view> choice_words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    // Blanks in a row, or at the start, give an empty stretch here, which is not a word.
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::vector<std::string> argument_problems(const positional_args& declared, const std::vector<std::string>& given) {
  using too_many = positional_args::too_many;
  std::vector<std::string> problems;
  if (given.empty() && declared.least > 0) {
    problems.push_back("missing " + std::string(declared.named.empty() ? declared.name : declared.named));
  }
  if (given.size() <= declared.most) return problems;
  if (declared.extra == too_many::more_than_one) {
    problems.push_back("more than one " + std::string(declared.name) + " given");
    return problems;
  }
  // With most = 1 and three arguments a, b and c, first_unexpected reports b alone and
  // each_unexpected reports b and c.
  for (std::size_t i = declared.most; i < given.size(); ++i) {
    problems.push_back("unexpected argument " + quoted_value(given[i]));
    if (declared.extra == too_many::first_unexpected) break;
  }
  return problems;
}

// name and value are kept as views, so the characters behind them must outlive the entry; string
// literals do.
option_entry option_of(std::string_view name, std::string_view value, std::string help, option_setter set) {
  option_entry entry;
  entry.name = name;
  entry.value = value;
  entry.help = std::move(help);
  entry.set = std::move(set);
  return entry;
}

option_entry beside_whole(option_entry entry) {
  entry.beside_whole = true;
  return entry;
}

std::vector<std::string> excluded_beside_whole(const std::vector<option_entry>& options,
                                               const std::vector<std::string>& order) {
  std::vector<std::string> excluded;
  // An option that gives all the values is itself listed unless its own entry is marked
  // beside_whole, and so is a name the table does not hold.
  for (const std::string& name : order) {
    const bool beside = std::any_of(options.begin(), options.end(), [&name](const option_entry& entry) {
      return entry.beside_whole && entry.name == name;
    });
    if (!beside && std::find(excluded.begin(), excluded.end(), name) == excluded.end()) excluded.push_back(name);
  }
  return excluded;
}

std::vector<option_def> option_defs(const std::vector<option_entry>& options) {
  std::vector<option_def> defs;
  for (const option_entry& entry : options) defs.push_back({entry.name, !entry.value.empty(), entry.max_count, entry.letter});
  return defs;
}

std::string listed_choices(std::string_view choices) {
  std::string text;
  for (std::string_view word : choice_words(choices)) text += (text.empty() ? "" : ", ") + std::string(word);
  return text;
}

std::string spelled_choices(std::string_view choices) {
  std::vector<std::string_view> words = choice_words(choices);
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // For three words the separators are ", " and then " or "; two words get " or " alone, and one
    // word gets none.
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

}  // namespace qalo::invoice_tool
