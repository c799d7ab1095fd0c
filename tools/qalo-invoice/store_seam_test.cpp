// The commands and issuing reach the home's ledger, payments, clients and
// counter only through its store (home/store.h), so that a home kept
// elsewhere than in files serves them unchanged: no source of commands/ or
// issue/, nor of the books, names the member of home_paths that holds one
// of those files. Read from the sources themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qalo::invoice_tool {
namespace {

// The places in `text` that name a store file's path member of a
// home_paths (`paths.ledger`, `context.paths().payments`, `paths_->clients`,
// `home.counter`, ...), each as "LINE: TEXT".
std::vector<std::string> store_paths_named(const std::string& text) {
  const std::regex member(R"re(\b(?:paths\(\)|\w*paths_?|home)\s*(?:\.|->)\s*(ledger|payments|clients|counter)\b)re");
  std::vector<std::string> found;
  std::istringstream lines(text);
  std::size_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const std::string code = line.substr(0, line.find("//"));
    if (std::regex_search(code, member)) found.push_back(std::to_string(number) + ": " + line);
  }
  return found;
}

TEST(StoreSeam, FindsEveryWayOfNamingAStoreFile) {
  struct named_case {
    std::string text;
    bool named;
  };
  const named_case cases[] = {
      {"  read(context.paths().ledger);", true},
      {"  append(paths.payments, line);", true},
      {"  load(paths_->clients);", true},
      {"  write(home.counter, 0);", true},
      {"  write(*paths_ . ledger);", true},
      {"  book.value().ledger;", false},
      {"  state.ledger.lines;", false},
      {"  render(paths.outbox);", false},
      {"  // paths.ledger, as a comment says it", false},
      {"  found.payments = read;", false},
  };
  for (const named_case& c : cases) {
    EXPECT_EQ(store_paths_named(c.text).empty(), !c.named) << c.text;
  }
}

std::string source_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The books take the ledger and every payments event through the store
// too, though they are of home/ like the store's own readers.
TEST(StoreSeam, TheBooksNameNoStoreFile) {
  const std::filesystem::path home = std::filesystem::path(QALO_TOOL_SOURCE_DIR) / "home";
  for (const char* name : {"books_journal.h", "books_journal.cpp"}) {
    const std::string text = source_text(home / name);
    EXPECT_FALSE(text.empty()) << name;
    for (const std::string& place : store_paths_named(text)) ADD_FAILURE() << "home/" << name << ":" << place;
  }
}

TEST(StoreSeam, CommandsAndIssuingNameNoStoreFile) {
  const std::filesystem::path root = QALO_TOOL_SOURCE_DIR;
  std::size_t read = 0;
  for (const char* folder : {"commands", "issue"}) {
    for (const auto& item : std::filesystem::directory_iterator(root / folder)) {
      const std::string name = item.path().filename().string();
      const std::string ext = item.path().extension().string();
      // Tests make their homes' files themselves.
      const bool test = name.size() > 9 && name.compare(name.size() - 9, 9, "_test.cpp") == 0;
      if ((ext != ".h" && ext != ".cpp") || test) continue;
      ++read;
      for (const std::string& place : store_paths_named(source_text(item.path()))) {
        ADD_FAILURE() << folder << "/" << name << ":" << place;
      }
    }
  }
  EXPECT_GT(read, 20u);
}

}  // namespace
}  // namespace qalo::invoice_tool
