/*
 * Runs read_file_ on real files in a temporary directory that is made before each test and removed
 * after it. Success is a null answer with the file's bytes in the vector. Failure is a fixed "KO"
 * text, and the vector stays as it was.
 */
#include "qalo/gov/io/read_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using qalo::gov::io::read_file_;

namespace {

class ReadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "read_file_XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so dir_ can only be set from tmpl after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ReadFile, ReadsEveryByte) {
  // The length 13 keeps the NUL inside the text; without it the string would stop after
  // "line\r\n", six bytes.
  std::string bytes("line\r\n\0\xff\xfe end", 13);
  bytes += std::string(200000, 'x');  // more than one read
  std::ofstream(dir_ / "f", std::ios::binary) << bytes;
  std::vector<unsigned char> content;
  EXPECT_EQ(read_file_((dir_ / "f").string(), content), nullptr);
  EXPECT_EQ(std::string(content.begin(), content.end()), bytes);
}

TEST_F(ReadFile, EmptyFileIsEmptyContent) {
  std::ofstream(dir_ / "empty");
  std::vector<unsigned char> content;
  EXPECT_EQ(read_file_((dir_ / "empty").string(), content), nullptr);
  EXPECT_TRUE(content.empty());
}

TEST_F(ReadFile, FailuresAreFixedTextsAndLeaveTheVector) {
  // One marked vector goes through all the failing calls, so the single check at the end covers
  // each of them.
  std::vector<unsigned char> content{'k'};
  EXPECT_STREQ(read_file_((dir_ / "missing").string(), content), "KO 60101 File not found");
  EXPECT_STREQ(read_file_(dir_.string(), content), "KO 60104 Is a directory");
  if (::geteuid() != 0) {  // root reads files whatever their mode
    std::ofstream(dir_ / "locked") << "x";
    fs::permissions(dir_ / "locked", fs::perms::none);
    EXPECT_STREQ(read_file_((dir_ / "locked").string(), content), "KO 60102 Permission denied");
  }
  EXPECT_EQ(content, std::vector<unsigned char>{'k'});
}

}  // namespace
