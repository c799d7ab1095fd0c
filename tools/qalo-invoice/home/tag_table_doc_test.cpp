// The key table of docs/ledger-format.md against the tool's own table of
// ledger keys, known_tags(): each key the tool writes is in the page once,
// with the form list and check name, and the page names no other.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/home/ledger.h"
#include "qalo/test_support/files.h"

namespace qalo::invoice_tool {
namespace {

const std::string table_header = "| key | value | meaning |";

std::string trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The rows of the page's key table, as (key, form), in the page's order;
// a key's backquotes are dropped.
std::vector<std::pair<std::string, std::string>> table_rows(const std::string& page) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::istringstream lines(page);
  std::string line;
  while (std::getline(lines, line) && line != table_header) {
  }
  std::getline(lines, line);  // the |---| line
  while (std::getline(lines, line) && !line.empty() && line[0] == '|') {
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    std::string cell;
    while (std::getline(row, cell, '|')) cells.push_back(trimmed(cell));
    std::string key = cells.empty() ? "" : cells[0];
    if (key.size() >= 2 && key.front() == '`' && key.back() == '`') key = key.substr(1, key.size() - 2);
    rows.emplace_back(key, cells.size() > 1 ? cells[1] : "");
  }
  return rows;
}

// What differs between the page's table and the tool's, one line each.
std::vector<std::string> table_problems(const std::string& page, const std::vector<tag_form>& known) {
  std::vector<std::string> problems;
  std::map<std::string, std::string> forms;
  for (const tag_form& tag : known) forms[tag.key] = tag.form;
  std::map<std::string, int> seen;
  for (const auto& [key, form] : table_rows(page)) {
    if (++seen[key] == 2) problems.push_back(key + ": given twice");
    auto found = forms.find(key);
    if (found == forms.end()) {
      problems.push_back(key + ": not a key the tool writes");
    } else if (seen[key] == 1 && found->second != form) {
      problems.push_back(key + ": form '" + form + "', the tool's is '" + found->second + "'");
    }
  }
  for (const auto& [key, form] : forms) {
    if (seen.count(key) == 0) problems.push_back(key + ": missing");
  }
  return problems;
}

TEST(LedgerFormatPage, ItsKeyTableIsTheToolsTable) {
  const std::optional<std::string> page = test_support::read_file(QALO_DOCS_DIR "/ledger-format.md");
  ASSERT_TRUE(page.has_value());
  ASSERT_NE(page->find(table_header), std::string::npos);
  EXPECT_EQ(table_problems(*page, known_tags()), std::vector<std::string>());
}

// The comparison itself tells each kind of difference.
TEST(LedgerFormatPage, AKeyMissingExtraRepeatedOrOfAnotherFormIsTold) {
  const auto form_of = [](const char* key, const char* form) {
    tag_form known{};
    known.key = key;
    known.form = form;
    return known;
  };
  const std::vector<tag_form> known = {form_of("out", "pdf or svg"), form_of("seq", "a whole number")};
  const std::string head = "text\n\n" + table_header + "\n|---|---|---|\n";
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"| `out` | pdf or svg | what |\n| `seq` | a whole number | which |\n\nafter\n", {}},
      {"| `out` | pdf or svg | what |\n", {"seq: missing"}},
      {"| `out` | pdf or svg | what |\n| `seq` | a whole number | which |\n| `tag` | any text | t |\n",
       {"tag: not a key the tool writes"}},
      {"| `out` | pdf or svg | what |\n| `seq` | a whole number | which |\n| `out` | pdf or svg | again |\n",
       {"out: given twice"}},
      {"| `out` | pdf | what |\n| `seq` | a whole number | which |\n", {"out: form 'pdf', the tool's is 'pdf or svg'"}},
  };
  for (const auto& [rows, problems] : cases) {
    EXPECT_EQ(table_problems(head + rows, known), problems) << rows;
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
