#include "qalo-invoice/io/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "qalo/test_support/files.h"
#include "tool_runner.h"

namespace qalo::invoice_tool {
namespace {

using invoice_tool::testing::read_file;
using test_support::names_in;
using invoice_tool::testing::temp_dir;
using invoice_tool::testing::write_file;

TEST(ReplaceFile, CreatesThenReplacesLeavingNoTemporary) {
  temp_dir dir;
  std::string path = dir.path() + "/invoice_a_16671_2027-01-17.xml";
  ASSERT_EQ(replace_file(path, "first"), "");
  EXPECT_EQ(read_file(path), "first");
  ASSERT_EQ(replace_file(path, std::string("sec\0ond", 7)), "");
  EXPECT_EQ(read_file(path), std::string("sec\0ond", 7));
  ASSERT_EQ(replace_file(path, ""), "");
  EXPECT_EQ(read_file(path), "");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"invoice_a_16671_2027-01-17.xml"});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(ReplaceFile, ReportsAMissingDirectoryAndWritesNothing) {
  temp_dir dir;
  std::string path = dir.path() + "/missing/out.xml";
  EXPECT_EQ(replace_file(path, "x"), path + ": No such file or directory");
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(ReplaceFile, KeepsTheOldFileWhenTheNewOneCannotBePutInPlace) {
  temp_dir dir;
  std::string path = dir.path() + "/out.xml";
  std::filesystem::create_directory(path);
  write_file(path + "/inside", "kept");
  EXPECT_EQ(replace_file(path, "x"), path + ": Is a directory");
  EXPECT_EQ(read_file(path + "/inside"), "kept");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.xml"});
}

// What stands at the path decides: a directory, or a link to one, is kept;
// anything else is refused naming it, a link to nothing as what it is
// (mkdir alone says "File exists"), and nothing is made where it points.
TEST(MakeDirectories, MakesWhatIsMissingAndNamesWhatStandsInTheWay) {
  temp_dir dir;
  const std::string at = dir.path() + "/outbox";
  struct directory_case {
    const char* what;
    std::function<void()> make;
    std::string failure;
  };
  const directory_case cases[] = {
      {"nothing", [] {}, ""},
      {"a directory", [&] { std::filesystem::create_directory(at); }, ""},
      {"a link to a directory", [&] {
         std::filesystem::create_directory(dir.path() + "/elsewhere");
         std::filesystem::create_directory_symlink(dir.path() + "/elsewhere", at);
       }, ""},
      {"a file", [&] { write_file(at, ""); }, at + ": Not a directory"},
      {"a link to nothing", [&] { std::filesystem::create_symlink(dir.path() + "/gone", at); },
       at + ": a symbolic link to '" + dir.path() + "/gone', which does not exist"},
      {"a link to itself", [&] { std::filesystem::create_symlink(at, at); },
       at + ": Too many levels of symbolic links"},
  };
  for (const directory_case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"/outbox", "/elsewhere"}) std::filesystem::remove_all(dir.path() + name);
    c.make();
    EXPECT_EQ(make_directories(at + "/issued"), c.failure);
    std::error_code unreadable;  // a loop cannot be followed
    EXPECT_EQ(std::filesystem::is_directory(at + "/issued", unreadable), c.failure.empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() + "/gone")));
  }
}

// The lines of `content` as read_lines() hands them over, and what it saw.
struct lines_case {
  std::string content;
  std::vector<std::string> lines;
  bool ends_with_line_end;
};

TEST(ReadLines, HandsOverEachLineAsGetlineWould) {
  const std::string long_line(200000, 'x');  // longer than a block: read in pieces
  const lines_case cases[] = {
      {"", {}, true},
      {"a\n", {"a"}, true},
      {"a\nb", {"a", "b"}, false},
      {"\n\nc\n", {"", "", "c"}, true},
      {"one\n" + long_line + "\nthree", {"one", long_line, "three"}, false},
  };
  temp_dir dir;
  const std::string path = dir.path() + "/ledger";
  for (const lines_case& c : cases) {
    write_file(path, c.content);
    std::vector<std::string> lines;
    lines_read seen;
    seen.bytes = 99;
    ASSERT_EQ(read_lines(path, [&lines](const std::string& line) { lines.push_back(line); return true; }, &seen), "");
    EXPECT_EQ(lines, c.lines) << c.content.size();
    EXPECT_EQ(seen.bytes, c.content.size());
    EXPECT_EQ(seen.ends_with_line_end, c.ends_with_line_end) << c.content.size();
  }
}

TEST(ReadLines, StopsWhenToldAndReportsAFileItCannotRead) {
  temp_dir dir;
  const std::string path = dir.path() + "/ledger";
  write_file(path, "1\n2\n3");
  std::vector<std::string> lines;
  lines_read seen;
  EXPECT_EQ(read_lines(path, [&lines](const std::string& line) { lines.push_back(line); return lines.size() < 2; },
                       &seen),
            "");
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(seen.bytes, 4u);
  EXPECT_TRUE(seen.ends_with_line_end);

  auto none = [](const std::string&) { return true; };
  EXPECT_EQ(read_lines(dir.path() + "/missing", none), dir.path() + "/missing: No such file or directory");
  EXPECT_EQ(read_lines(dir.path(), none), dir.path() + ": Is a directory");
}

// The lines of an open file up to the first one longer than `max_line`.
std::vector<std::string> lines_within(open_file file, std::size_t max_line, bool& too_long) {
  file_lines lines(file, "f", 0, max_line);
  std::vector<std::string> got;
  std::string line;
  bool line_end = false;
  while (lines.next(line, line_end)) got.push_back(line);
  too_long = lines.too_long();
  EXPECT_EQ(lines.failure(), "");
  return got;
}

TEST(FileLines, StopsAtALineLongerThanTheMostWithoutHoldingIt) {
  const std::string piece(70000, 'x');  // longer than a block
  const struct {
    std::string content;
    std::size_t max_line;
    std::vector<std::string> lines;
    bool too_long;
  } cases[] = {
      {"abcd\nabc", 4, {"abcd", "abc"}, false},
      {"ab\nabcde\nab\n", 4, {"ab"}, true},
      {"ab\nabcde", 4, {"ab"}, true},
      {piece + "\n" + piece + "y", piece.size(), {piece}, true},
  };
  for (const auto& c : cases) {
    result<open_file> file = unnamed_file_holding(c.content);
    ASSERT_TRUE(file.ok()) << file.error();
    bool too_long = false;
    EXPECT_EQ(lines_within(file.value(), c.max_line, too_long), c.lines) << c.content.size();
    EXPECT_EQ(too_long, c.too_long) << c.content.size();
  }
  // A device without end, a line of it too long.
  result<open_file> zero = open_for_reading("/dev/zero");
  ASSERT_TRUE(zero.ok()) << zero.error();
  bool too_long = false;
  EXPECT_EQ(lines_within(zero.value(), 1 << 20, too_long), std::vector<std::string>{});
  EXPECT_TRUE(too_long);
}

TEST(ReadWholeFile, ReadsNoFurtherThanTheByteAfterTheMost) {
  std::string content;
  EXPECT_EQ(read_whole_file("/dev/zero", content, 10), "");
  EXPECT_EQ(content, std::string(11, '\0'));
  temp_dir dir;
  write_file(dir.path() + "/f", "12345");
  EXPECT_EQ(read_whole_file(dir.path() + "/f", content, 5), "");
  EXPECT_EQ(content, "12345");
}

// A pipe is copied, to be read at any offset, and the copy stops within
// its first line too long; a regular file is read itself.
TEST(ReadableAtAnyOffset, CopiesAPipeUpToALineTooLong) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string given = "ab\nabcdefg\nzz\n";
  ASSERT_EQ(::write(ends[1], given.data(), given.size()), static_cast<ssize_t>(given.size()));
  ::close(ends[1]);
  result<open_file> copy = readable_at_any_offset(open_file(ends[0]), "the pipe", 3);
  ASSERT_TRUE(copy.ok()) << copy.error();
  bool too_long = false;
  EXPECT_EQ(lines_within(copy.value(), 100, too_long), (std::vector<std::string>{"ab", "abcd"}));

  temp_dir dir;
  write_file(dir.path() + "/f", "one\n");
  result<open_file> file = open_for_reading(dir.path() + "/f");
  ASSERT_TRUE(file.ok()) << file.error();
  result<open_file> same = readable_at_any_offset(file.value(), "f", 3);
  ASSERT_TRUE(same.ok()) << same.error();
  EXPECT_EQ(same.value().fd(), file.value().fd());
}

TEST(TemporaryPattern, PutsThePrefixBeforeTheFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/a/invoice/ledger", "/home/a/invoice/.qalo-tmp-ledger.XXXXXX"},
      {"outbox/invoice_a_16671_2027-01-17.xml", "outbox/.qalo-tmp-invoice_a_16671_2027-01-17.xml.XXXXXX"},
      {"lastiid", ".qalo-tmp-lastiid.XXXXXX"},
      {"/profile", "/.qalo-tmp-profile.XXXXXX"},
  };
  for (const auto& [path, pattern] : cases) {
    EXPECT_EQ(temporary_pattern(path), pattern);
    std::string name = std::string(pattern).substr(std::string(pattern).rfind('/') + 1);
    EXPECT_TRUE(is_temporary(name)) << name;
  }
  EXPECT_FALSE(is_temporary("ledger.backup"));
  EXPECT_FALSE(is_temporary("qalo-tmp-ledger"));
}

TEST(DirectoryOf, TakesThePartBeforeTheLastSlash) {
  EXPECT_EQ(directory_of("/home/a/outbox/x.xml"), "/home/a/outbox");
  EXPECT_EQ(directory_of("x.xml"), ".");
  EXPECT_EQ(directory_of("/x.xml"), "/");
  EXPECT_EQ(directory_of("outbox/x.xml"), "outbox");
}

}  // namespace
}  // namespace qalo::invoice_tool
