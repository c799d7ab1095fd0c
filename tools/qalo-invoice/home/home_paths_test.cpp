// The home's files as their page in docs/ documents them: the same files
// as the table the tool derives its paths and manual page from.
#include "qalo-invoice/home/home_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "qalo/test_support/files.h"

namespace qalo::invoice_tool {
namespace {

// The paths of the page's table under HOME/invoice/, but for the
// directory itself and the patterns of temporaries.
std::set<std::string> documented_home_files(const std::string& readme) {
  std::set<std::string> paths;
  const std::size_t start = readme.find("\n| path | what |\n");
  EXPECT_NE(start, std::string::npos);
  const std::size_t end = readme.find("\n\n", readme.find("\n|", start));
  const std::string prefix = "| `HOME/invoice/";
  for (std::size_t at = readme.find(prefix, start); at < end; at = readme.find(prefix, at + 1)) {
    const std::size_t from = at + 3;
    const std::string path = readme.substr(from, readme.find('`', from) - from);
    if (path != "HOME/invoice/" && path.find('*') == std::string::npos) paths.insert(path);
  }
  return paths;
}

TEST(HomeFiles, AreTheFilesTheirPageLists) {
  std::set<std::string> listed;
  for (const home_file& file : home_files) {
    listed.insert("HOME/invoice/" + std::string(file.name) + (file.directory ? "/" : ""));
  }
  const std::optional<std::string> page = test_support::read_file(QALO_DOCS_DIR "/home-files.md");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(documented_home_files(*page), listed);
}

TEST(HomeFiles, NameEveryPathOfAHome) {
  const home_paths paths("/h");
  const std::set<std::string> derived = {paths.counter, paths.ledger,       paths.payments, paths.profile,
                                         paths.clients, paths.template_svg, paths.outbox,   paths.issued};
  std::set<std::string> named;
  for (const home_file& file : home_files) named.insert("/h/invoice/" + std::string(file.name));
  EXPECT_EQ(derived, named);
  EXPECT_EQ(paths.counter, "/h/invoice/lastiid");
  EXPECT_EQ(paths.template_svg, "/h/invoice/template.svg");
}

}  // namespace
}  // namespace qalo::invoice_tool
