/*
 * Exercises the file helpers against a real file system, with each test working in a temp_dir of
 * its own. The helpers report failure as text: "" means success, otherwise the message is the
 * path, ": " and the cause, and the tests compare it whole. Those that also yield a value return a
 * result<T>, whose error() or ok() is checked before value() is read. After a write or a refusal,
 * the tests list the directory or read the file back, so a stray temporary or a damaged old file
 * would show.
 */
#include "qalo-invoice/io/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <utility>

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
  // The length is given because the text holds a NUL: "sec", the NUL and "ond" make 7 bytes, where
  // a plain C string would end after 3. Content has to pass through by size, not by terminator.
  ASSERT_EQ(replace_file(path, std::string("sec\0ond", 7)), "");
  EXPECT_EQ(read_file(path), std::string("sec\0ond", 7));
  ASSERT_EQ(replace_file(path, ""), "");
  EXPECT_EQ(read_file(path), "");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"invoice_a_16671_2027-01-17.xml"});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // st_mode also carries the file type, so the mask keeps just the permission, set-id and sticky
  // bits before comparing.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(ReplaceFile, ReportsAMissingDirectoryAndWritesNothing) {
  temp_dir dir;
  std::string path = dir.path() + "/missing/out.xml";
  // The message names the path the caller gave, not the name of any temporary beside it.
  EXPECT_EQ(replace_file(path, "x"), path + ": No such file or directory");
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(ReplaceFile, KeepsTheOldFileWhenTheNewOneCannotBePutInPlace) {
  temp_dir dir;
  std::string path = dir.path() + "/out.xml";
  std::filesystem::create_directory(path);
  // A directory at the target makes the final step fail, since a file cannot be renamed over a
  // directory. The file inside shows that the directory was not emptied or swapped out on the way.
  write_file(path + "/inside", "kept");
  EXPECT_EQ(replace_file(path, "x"), path + ": Is a directory");
  EXPECT_EQ(read_file(path + "/inside"), "kept");
  // The failed replacement also has to clear up after itself: a leftover temporary would be a
  // second name here.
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
    // Puts the case's obstacle, if any, at the path `at`.
    std::function<void()> make;
    // Empty where make_directories() is to succeed; the loop also derives from it whether the
    // directory must exist afterwards.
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
    // The cases share one directory, so what the last one made goes first. remove_all() on a link
    // removes the link and not its target, which is why "/elsewhere" is named as well.
    for (const char* name : {"/outbox", "/elsewhere"}) std::filesystem::remove_all(dir.path() + name);
    c.make();
    // Asks for a child of `at`, so that whatever stands at `at` is a parent that has to be passed
    // through.
    EXPECT_EQ(make_directories(at + "/issued"), c.failure);
    // With an error_code, is_directory() answers false where the other overload would throw.
    std::error_code unreadable;  // a loop cannot be followed
    EXPECT_EQ(std::filesystem::is_directory(at + "/issued", unreadable), c.failure.empty());
    // symlink_status() looks at the entry itself, so even a dangling link made at "/gone" would be
    // noticed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() + "/gone")));
  }
}

// The lines of `content` as read_lines() hands them over, and what it saw.
struct lines_case {
  std::string content;
  std::vector<std::string> lines;
  // True for empty content too, as no line is left unfinished; false when the last line lacks its
  // newline, as in "a\nb".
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
    // The callback's return value decides whether reading goes on; true asks for the next line.
    result<lines_read> read = read_lines(path, [&lines](const std::string& line) { lines.push_back(line); return true; });
    ASSERT_EQ(read.error(), "");
    const lines_read& seen = read.value();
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
  // The callback returns false once it holds two lines: after "2" is added the size is 2, and 2 <
  // 2 fails. Being stopped this way is not an error.
  result<lines_read> read =
      read_lines(path, [&lines](const std::string& line) { lines.push_back(line); return lines.size() < 2; });
  ASSERT_EQ(read.error(), "");
  const lines_read& seen = read.value();
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "2"}));
  // Only what was handed over is counted: "1\n2\n" is 4 of the file's 5 bytes. Likewise the line
  // end reported next belongs to "2", not to the file's last line, which has none.
  EXPECT_EQ(seen.bytes, 4u);
  EXPECT_TRUE(seen.ends_with_line_end);

  auto none = [](const std::string&) { return true; };
  EXPECT_EQ(read_lines(dir.path() + "/missing", none).error(), dir.path() + "/missing: No such file or directory");
  EXPECT_EQ(read_lines(dir.path(), none).error(), dir.path() + ": Is a directory");
}

// The lines of an open file up to the first one longer than `max_line`.
std::vector<std::string> lines_within(open_file file, std::size_t max_line, bool& too_long) {
  file_lines lines(file, "f", 0, max_line);
  std::vector<std::string> got;
  std::string line;
  bool line_end = false;
  while (lines.next(line, line_end)) got.push_back(line);
  // next() returns false both at the end of the file and at a line that is too long, so this is
  // read after the loop to tell them apart. Neither case counts as a failure().
  too_long = lines.too_long();
  EXPECT_EQ(lines.failure(), "");
  return got;
}

TEST(FileLines, StopsAtALineLongerThanTheMostWithoutHoldingIt) {
  const std::string piece(70000, 'x');  // longer than a block
  // The newline does not count towards max_line: with 4, "abcd" passes and "abcde" does not.
  // Nothing after the long line is handed over, so the second case yields a single "ab". The last
  // case does the same across blocks, with 70001 bytes against a limit of 70000.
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
  // The device yields zero bytes and never a newline, so only the limit of 1048576 bytes ends the
  // search for a line end.
  EXPECT_EQ(lines_within(zero.value(), 1 << 20, too_long), std::vector<std::string>{});
  EXPECT_TRUE(too_long);
}

TEST(ReadWholeFile, ReadsNoFurtherThanTheByteAfterTheMost) {
  result<std::string> content = read_whole_file("/dev/zero", 10);
  EXPECT_EQ(content.error(), "");
  // A limit of 10 gives 11 bytes and no error. The extra byte is how a caller learns that there
  // was more than it allows; content of exactly the limit, like the 5 bytes below, comes back
  // without one.
  EXPECT_EQ(content.value(), std::string(11, '\0'));
  temp_dir dir;
  write_file(dir.path() + "/f", "12345");
  content = read_whole_file(dir.path() + "/f", 5);
  EXPECT_EQ(content.error(), "");
  EXPECT_EQ(content.value(), "12345");
}

// A pipe is copied, to be read at any offset, and the copy stops within
// its first line too long; a regular file is read itself.
TEST(ReadableAtAnyOffset, CopiesAPipeUpToALineTooLong) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string given = "ab\nabcdefg\nzz\n";
  // These 14 bytes fit in the pipe's buffer, so the write does not wait for a reader, which this
  // single thread could not provide.
  ASSERT_EQ(::write(ends[1], given.data(), given.size()), static_cast<ssize_t>(given.size()));
  ::close(ends[1]);
  // With a limit of 3 the copy ends one byte past it, at "ab\nabcd". Someone reading the copy with
  // the same limit therefore still finds the second line too long, and "zz" is not copied.
  result<open_file> copy = readable_at_any_offset(open_file(ends[0]), "the pipe", 3);
  ASSERT_TRUE(copy.ok()) << copy.error();
  bool too_long = false;
  // The limit here is far above 3, so the lines show what the copy holds rather than where this
  // reading would stop.
  EXPECT_EQ(lines_within(copy.value(), 100, too_long), (std::vector<std::string>{"ab", "abcd"}));

  temp_dir dir;
  write_file(dir.path() + "/f", "one\n");
  result<open_file> file = open_for_reading(dir.path() + "/f");
  ASSERT_TRUE(file.ok()) << file.error();
  result<open_file> same = readable_at_any_offset(file.value(), "f", 3);
  ASSERT_TRUE(same.ok()) << same.error();
  // The same descriptor number shows that no copy was made.
  EXPECT_EQ(same.value().fd(), file.value().fd());
}

TEST(TemporaryPattern, PutsThePrefixBeforeTheFileName) {
  // The directory part is kept, so the temporary lies beside its file; a rename works only within
  // one file system. A bare name stays bare, and a file in the root keeps its slash.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/a/invoice/ledger", "/home/a/invoice/.qalo-tmp-ledger.XXXXXX"},
      {"outbox/invoice_a_16671_2027-01-17.xml", "outbox/.qalo-tmp-invoice_a_16671_2027-01-17.xml.XXXXXX"},
      {"lastiid", ".qalo-tmp-lastiid.XXXXXX"},
      {"/profile", "/.qalo-tmp-profile.XXXXXX"},
  };
  for (const auto& [path, pattern] : cases) {
    EXPECT_EQ(temporary_pattern(path), pattern);
    // is_temporary() takes a name without its directory. For a pattern with no slash, rfind()
    // gives npos, and npos + 1 wraps to 0, which keeps the whole string.
    std::string name = std::string(pattern).substr(std::string(pattern).rfind('/') + 1);
    EXPECT_TRUE(is_temporary(name)) << name;
  }
  EXPECT_FALSE(is_temporary("ledger.backup"));
  // The leading dot is part of the prefix.
  EXPECT_FALSE(is_temporary("qalo-tmp-ledger"));
}

TEST(DirectoryOf, TakesThePartBeforeTheLastSlash) {
  EXPECT_EQ(directory_of("/home/a/outbox/x.xml"), "/home/a/outbox");
  EXPECT_EQ(directory_of("x.xml"), ".");
  EXPECT_EQ(directory_of("/x.xml"), "/");
  EXPECT_EQ(directory_of("outbox/x.xml"), "outbox");
}

// What each look at an entry tells: a file, a directory, a link to
// either, a link to nothing, nothing, and a name under a file.
TEST(EntryFacts, TellAFileADirectoryALinkAndNothing) {
  temp_dir dir;
  const std::string at = dir.path();
  write_file(at + "/file", "12345");
  // Set by chmod() because the mode of a newly made file depends on the umask, and the exact mode
  // is compared at the end.
  ASSERT_EQ(::chmod((at + "/file").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((at + "/dir").c_str(), 0755), 0);
  // Link targets are relative and are resolved from the link's own directory, not from the working
  // directory.
  ASSERT_EQ(::symlink("file", (at + "/to-file").c_str()), 0);
  ASSERT_EQ(::symlink("dir", (at + "/to-dir").c_str()), 0);
  ASSERT_EQ(::symlink("gone", (at + "/dangling").c_str()), 0);
  const struct {
    std::string name;
    std::string status_error;  // file_status(), "" when it gives facts
    // `directory` and `regular` describe what a link leads to, while `entry` and `nothing` are
    // about the name itself. A dangling link is thus an entry although its status fails. For
    // "file/under" both are false: the lookup fails with another cause than a missing name, and
    // that is not reported as nothing being there.
    bool directory, regular, entry, nothing;
  } cases[] = {
      {"file", "", false, true, true, false},
      {"dir", "", true, false, true, false},
      {"to-file", "", false, true, true, false},
      {"to-dir", "", true, false, true, false},
      {"dangling", ": No such file or directory", false, false, true, false},
      {"missing", ": No such file or directory", false, false, false, true},
      {"file/under", ": Not a directory", false, false, false, false},
  };
  for (const auto& c : cases) {
    const std::string path = at + "/" + c.name;
    result<file_facts> facts = file_status(path);
    EXPECT_EQ(facts.error(), c.status_error.empty() ? "" : path + c.status_error) << c.name;
    EXPECT_EQ(exists(path), c.status_error.empty()) << c.name;
    if (facts.ok()) {
      EXPECT_EQ(facts.value().directory, c.directory) << c.name;
      EXPECT_EQ(facts.value().regular, c.regular) << c.name;
    }
    EXPECT_EQ(entry_at(path), c.entry) << c.name;
    EXPECT_EQ(nothing_at(path), c.nothing) << c.name;
  }
  result<file_facts> file = file_status(at + "/file");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.value().size, 5u);
  // Only the permission bits are given, without the file type that st_mode would add.
  EXPECT_EQ(file.value().mode, 0600u);
}

TEST(EachDirectoryItem, ListsEveryEntryButTheDotsAndWhatEachIs) {
  temp_dir dir;
  const std::string at = dir.path();
  write_file(at + "/file", "x");
  ASSERT_EQ(::mkdir((at + "/dir").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("dir", (at + "/to-dir").c_str()), 0);
  ASSERT_EQ(::symlink("gone", (at + "/dangling").c_str()), 0);
  std::map<std::string, std::pair<bool, bool>> seen;  // name -> directory, link
  ASSERT_EQ(each_directory_item(at, [&seen](const directory_item& item) {
              seen[item.name] = {item.directory, item.link};
              return true;
            }),
            "");
  const std::map<std::string, std::pair<bool, bool>> expected = {
      {"dangling", {false, true}}, {"dir", {true, false}}, {"file", {false, false}}, {"to-dir", {true, true}}};
  // A link to a directory is marked as both, a dangling one as a link alone. Comparing whole maps
  // makes the listing order irrelevant, and a "." or ".." handed over would be an extra key.
  EXPECT_EQ(seen, expected);

  std::size_t handed = 0;
  // The first item makes the count 1 and goes on, the second makes it 2 and stops. Stopping early
  // still returns "".
  EXPECT_EQ(each_directory_item(at, [&handed](const directory_item&) { return ++handed < 2; }), "");
  EXPECT_EQ(handed, 2u);
  auto any = [](const directory_item&) { return true; };
  EXPECT_EQ(each_directory_item(at + "/missing", any), at + "/missing: No such file or directory");
  EXPECT_EQ(each_directory_item(at + "/file", any), at + "/file: Not a directory");
}

// The staged writes: a new file, a file written over in place, and its
// move into place, which keeps the permission bits of a file it replaces.
TEST(MoveIntoPlace, PutsANewFileInPlaceOrReplacesOneKeepingItsMode) {
  temp_dir dir;
  const std::string staged = dir.path() + "/staged";
  const std::string final_path = dir.path() + "/final";
  ASSERT_EQ(write_new_file(staged, "one"), "");
  // Without the third argument an existing file is refused; with true it is written over.
  EXPECT_EQ(write_new_file(staged, "two"), staged + ": File exists");
  ASSERT_EQ(write_new_file(staged, "three", true), "");
  EXPECT_EQ(read_file(staged), "three");

  ASSERT_EQ(move_into_place(staged, final_path), "");
  EXPECT_EQ(read_file(final_path), "three");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"final"});
  // Gives the file in place a known mode, which the next move has to carry over to the new
  // content.
  ASSERT_EQ(::chmod(final_path.c_str(), 0600), 0);
  ASSERT_EQ(write_new_file(staged, "four"), "");
  ASSERT_EQ(move_into_place(staged, final_path), "");
  EXPECT_EQ(read_file(final_path), "four");
  result<file_facts> facts = file_status(final_path);
  ASSERT_TRUE(facts.ok());
  EXPECT_EQ(facts.value().mode, 0600u);

  // The staged file went with the move before, so there is nothing left to move. The message names
  // the final path, not the staged one.
  EXPECT_EQ(move_into_place(staged, final_path), final_path + ": No such file or directory");
  EXPECT_EQ(write_new_file(dir.path() + "/missing/f", "x"), dir.path() + "/missing/f: No such file or directory");
}

TEST(TemporaryDirectory, IsMadeFromItsPatternAndRemovedWithAllItHolds) {
  temp_dir dir;
  result<std::string> made = make_temporary_directory(dir.path() + "/.qalo-tmp-render-XXXXXX");
  ASSERT_TRUE(made.ok()) << made.error();
  const std::string stage = made.value();
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  EXPECT_EQ(stage.rfind(dir.path() + "/.qalo-tmp-render-", 0), 0u);
  EXPECT_EQ(file_status(stage).value().mode, 0700u);
  ASSERT_EQ(make_new_directory(stage + "/outbox", 0700), "");
  EXPECT_EQ(make_new_directory(stage + "/outbox", 0700), stage + "/outbox: File exists");
  write_file(stage + "/outbox/page.svg", "x");
  EXPECT_EQ(remove_tree(stage), "");
  EXPECT_TRUE(names_in(dir.path()).empty());
  // Removing a tree that is already gone succeeds, so a cleanup may be repeated.
  EXPECT_EQ(remove_tree(stage), "");
  const std::string pattern = dir.path() + "/missing/.qalo-tmp-render-XXXXXX";
  // On failure the message shows the pattern as given, its Xs not filled in.
  EXPECT_EQ(make_temporary_directory(pattern).error(), pattern + ": No such file or directory");
}

TEST(OpensToAppend, MakesAMissingFileAndTellsOneThatIsNotRegular) {
  temp_dir dir;
  const std::string ledger = dir.path() + "/ledger";
  result<bool> opened = opens_to_append(ledger);
  ASSERT_TRUE(opened.ok()) << opened.error();
  // True means a regular file, false one that opens but is of another kind, such as the FIFO
  // below. A directory cannot be opened for writing and is an error instead.
  EXPECT_TRUE(opened.value());
  EXPECT_EQ(read_file(ledger), "");
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(opens_to_append(dir.path()).error(), dir.path() + ": Is a directory");
  // A FIFO with no reader would block an opening for writing: it is
  // opened for reading and writing by its test alone.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  opened = opens_to_append(fifo);
  ::close(reader);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_FALSE(opened.value());
}

TEST(ProbeDirectory, LeavesNothingBehindAndNamesADirectoryItCannotWriteIn) {
  temp_dir dir;
  EXPECT_EQ(probe_directory(dir.path()), "");
  // Whatever the probe makes to try the directory must be gone again when it returns.
  EXPECT_TRUE(names_in(dir.path()).empty());
  EXPECT_EQ(probe_directory(dir.path() + "/missing"), dir.path() + "/missing: No such file or directory");
}

}  // namespace
}  // namespace qalo::invoice_tool
