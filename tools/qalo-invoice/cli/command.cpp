/*
 * Converts a command's option table to the parser's form, and splits or spells out its
 * blank-separated choices.
 */
#include "qalo-invoice/cli/command.h"


namespace qalo::invoice_tool {

std::vector<std::string_view> choice_words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    // Blanks in a row or at either end give no empty word. The views point into the caller's text,
    // which must outlive them.
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::vector<option_def> option_defs(const std::vector<option_entry>& options) {
  std::vector<option_def> defs;
  for (const option_entry& entry : options) defs.push_back({entry.name, !entry.value.empty(), entry.max_count, entry.letter});
  return defs;
}

std::string spelled_choices(std::string_view choices) {
  std::vector<std::string_view> words = choice_words(choices);
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // With "a b" the second word is already the last, so no comma appears.
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

}  // namespace qalo::invoice_tool
