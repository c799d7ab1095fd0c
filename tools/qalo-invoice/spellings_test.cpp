// What the tool spells in one place only, read from the sources: the
// ledger's key names (its reader and writer alone know them) and the names
// of the e-invoice syntaxes (one table, which options, help, completion,
// the profile, the client file and the ledger all take them from).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The folders whose sources are held to it: those above the e-invoice
// library, whose writers name the syntaxes' own namespaces.
const std::vector<std::string> folders = {"cli", "input", "seller", "page", "home", "issue", "commands"};

bool is_test(const std::string& name) {
  return name.size() > 9 && name.compare(name.size() - 9, 9, "_test.cpp") == 0;
}

// A source's text without its comments, which may name what the code does
// not spell.
std::string code_of(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  static const std::regex comment(R"re(//[^\n]*)re");
  return std::regex_replace(text.str(), comment, "");
}

// "folder/name" of each source, not a test, not one of `allowed`, whose code
// matches `pattern`.
std::vector<std::string> sources_matching(const std::regex& pattern, const std::vector<std::string>& allowed) {
  std::vector<std::string> found;
  const std::filesystem::path root = QALO_TOOL_SOURCE_DIR;
  for (const std::string& folder : folders) {
    for (const auto& item : std::filesystem::directory_iterator(root / folder)) {
      const std::string name = folder + "/" + item.path().filename().string();
      const std::string ext = item.path().extension().string();
      if ((ext != ".h" && ext != ".cpp") || is_test(name)) continue;
      if (std::find(allowed.begin(), allowed.end(), name) != allowed.end()) continue;
      const std::string code = code_of(item.path());
      if (std::regex_search(code, pattern)) found.push_back(name);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(Spellings, TheLedgersKeysAreNamedByItsReaderAndWriterAlone) {
  EXPECT_EQ(sources_matching(std::regex(R"re(\btags::)re"), {"home/ledger.h", "home/ledger.cpp"}),
            std::vector<std::string>());
}

TEST(Spellings, TheEinvoiceSyntaxesAreNamedInOneTable) {
  // A string literal naming two of them, as a list of the choices does
  // (a default names one).
  const std::regex listed(R"re("[^"\n]*\b(cii|ubl|peppol)\b[^"\n]*\b(cii|ubl|peppol|none)\b[^"\n]*")re");
  EXPECT_EQ(sources_matching(listed, {"input/einvoice_syntax.h"}), std::vector<std::string>());
}

}  // namespace
