// The tool's folders are layers: a source includes only its own folder's
// headers and those of the layers below it, no two files include each
// other, and include chains stay short. Read from the sources themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qalo::invoice_tool {
namespace {

// Lowest first, as tools/qalo-invoice/README.md lists them.
const std::vector<std::string> layers = {"base", "io",   "einvoice", "cli",      "input",
                                         "seller", "page", "home", "issue", "commands", "testing"};

int rank_of(const std::string& folder) {
  auto found = std::find(layers.begin(), layers.end(), folder);
  return found == layers.end() ? -1 : static_cast<int>(found - layers.begin());
}

bool is_test(const std::string& name) {
  return name.size() > 9 && name.compare(name.size() - 9, 9, "_test.cpp") == 0;
}

// "folder/name" of every source that is not a test -> the tool's headers it
// includes, as "folder/name.h".
std::map<std::string, std::vector<std::string>> include_graph() {
  const std::filesystem::path root = QALO_TOOL_SOURCE_DIR;
  // "qalo-invoice/home/ledger.h", or "einvoice/pdf_attachment.h".
  const std::regex include(R"re(#include "(?:qalo-invoice/)?([a-z_]+/[a-z_0-9]+\.h)")re");
  std::map<std::string, std::vector<std::string>> graph;
  for (const std::string& folder : layers) {
    for (const auto& item : std::filesystem::directory_iterator(root / folder)) {
      const std::string name = item.path().filename().string();
      const std::string ext = item.path().extension().string();
      if ((ext != ".h" && ext != ".cpp") || is_test(name)) continue;
      std::ifstream in(item.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string content = text.str();
      std::vector<std::string>& included = graph[folder + "/" + name];
      for (std::sregex_iterator it(content.begin(), content.end(), include), end; it != end; ++it) {
        const std::string target = (*it)[1];
        if (rank_of(target.substr(0, target.find('/'))) >= 0) included.push_back(target);
      }
    }
  }
  return graph;
}

std::size_t depth(const std::map<std::string, std::vector<std::string>>& graph, const std::string& file,
                  std::map<std::string, std::size_t>& known) {
  if (auto found = known.find(file); found != known.end()) return found->second;
  known[file] = 1;  // a cycle, reported by its own test, counts no deeper
  std::size_t deepest = 0;
  if (auto found = graph.find(file); found != graph.end()) {
    for (const std::string& target : found->second) deepest = std::max(deepest, depth(graph, target, known));
  }
  return known[file] = 1 + deepest;
}

TEST(Layers, NoIncludePointsUpALayer) {
  for (const auto& [file, included] : include_graph()) {
    const int own = rank_of(file.substr(0, file.find('/')));
    for (const std::string& target : included) {
      EXPECT_LE(rank_of(target.substr(0, target.find('/'))), own) << file << " includes " << target;
    }
  }
}

TEST(Layers, NoTwoFilesIncludeEachOther) {
  const auto graph = include_graph();
  for (const auto& [file, included] : graph) {
    for (const std::string& target : included) {
      auto back = graph.find(target);
      if (back == graph.end()) continue;
      EXPECT_EQ(std::count(back->second.begin(), back->second.end(), file), 0) << file << " <-> " << target;
    }
  }
}

TEST(Layers, IncludeChainsStayShort) {
  const auto graph = include_graph();
  std::map<std::string, std::size_t> known;
  for (const auto& [file, included] : graph) {
    // A source and at most six headers below it.
    EXPECT_LE(depth(graph, file, known), 7u) << file;
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
