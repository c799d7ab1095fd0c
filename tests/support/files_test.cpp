/*
 * Checks the file helpers against a real directory, made afresh for each test and removed with the
 * fixture. Where later checks depend on a write or a directory, ASSERT stops the test there;
 * independent checks use EXPECT and carry on.
 */
#include "qalo/test_support/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "qalo/test_support/temp_dir.h"

namespace qalo::test_support {
namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()) << dir_.error(); }
  std::string at(const std::string& name) const { return dir_.path() + "/" + name; }

 private:
  temp_dir dir_;
};

TEST_F(Files, WrittenBytesReadBackUnchanged) {
  // The length is explicit because construction from the pointer alone would stop at the embedded
  // nul, after 3 characters. The 14 are the 13 characters written out plus the literal's own
  // terminator.
  const std::string contents[] = {"", "one line\n", std::string("nul\0inside\r\n\xff", 14),
                                  std::string(100000, 'x')};
  for (const std::string& content : contents) {
    SCOPED_TRACE(content.size());
    ASSERT_TRUE(write_file(at("f"), content));
    EXPECT_EQ(read_file(at("f")), content);
  }
}

TEST_F(Files, WriteReplacesALongerFileWhole) {
  ASSERT_TRUE(write_file(at("f"), std::string(5000, '#')));
  // Had this only overlaid the first 5 bytes, 4995 of the old ones would still follow.
  ASSERT_TRUE(write_file(at("f"), "short"));
  EXPECT_EQ(read_file(at("f")), "short");
}

TEST_F(Files, FailuresAreValues) {
  EXPECT_EQ(read_file(at("missing")), std::nullopt);
  EXPECT_FALSE(write_file(at("no-such-dir/f"), "x"));
  EXPECT_FALSE(exists(at("no-such-dir/f")));
  // A directory is no file to write.
  EXPECT_FALSE(write_file(at("."), "x"));
}

TEST_F(Files, ExistsForEveryKindOfEntry) {
  ASSERT_TRUE(write_file(at("file"), ""));
  ASSERT_EQ(::mkdir(at("dir").c_str(), 0700), 0);
  // The target is never created, so the link must count as existing while its target does not.
  ASSERT_EQ(::symlink(at("gone").c_str(), at("dangling").c_str()), 0);
  const struct {
    const char* name;
    bool expected;
  } cases[] = {{"file", true}, {"dir", true}, {"dangling", true}, {"gone", false}};
  for (const auto& c : cases) EXPECT_EQ(exists(at(c.name)), c.expected) << c.name;
}

TEST_F(Files, NamesInListsTheDirectorySorted) {
  EXPECT_EQ(names_in(at(".")), std::vector<std::string>{});
  ASSERT_TRUE(write_file(at("b.xml"), ""));
  ASSERT_TRUE(write_file(at("a.pdf"), ""));
  ASSERT_EQ(::mkdir(at("c").c_str(), 0700), 0);
  // The listing does not descend: c is expected below, but not what it holds.
  ASSERT_TRUE(write_file(at("c/inside"), ""));
  EXPECT_EQ(names_in(at(".")), (std::vector<std::string>{"a.pdf", "b.xml", "c"}));
  EXPECT_EQ(names_in(at("missing")), std::vector<std::string>{});
}

}  // namespace
}  // namespace qalo::test_support
