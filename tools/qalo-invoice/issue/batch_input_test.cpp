/*
 * Builds batches in memory with parse_batch() and reads them back through batch_lines, checking
 * that the second pass gives the lines, numbers and origins that the first pass counted and
 * hashed. The expected values come either from literals or from splitting the whole content at
 * once with split_lines() and origins_of(). Other tests cover refused headers, a file altered
 * between the two passes, and a path that cannot be opened.
 */
#include "qalo-invoice/issue/batch_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "qalo-invoice/input/content_hash.h"

namespace qalo::invoice_tool {
namespace {

using lines = std::vector<std::string>;

const std::string header = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat";

// The data lines read again, as "NUMBER:TEXT:SEQ".
lines read_again(const batch_input& input) {
  lines read;
  batch_lines again(input);
  for (batch_line line; again.next(line);) {
    read.push_back(std::to_string(line.number) + ":" + line.text + ":" + std::to_string(line.origin.seq));
  }
  // next() returns false both at the end and on a failure, so only failure() shows that the loop
  // reached the end.
  EXPECT_EQ(again.failure(), "");
  return read;
}

TEST(ParseBatch, WhatTheFileHolds) {
  const std::string content = "\xEF\xBB\xBF" + header + "\tbuyer_country\r\nx\r\n\r\ny\n";
  batch_read read = parse_batch("b.tsv", content);
  ASSERT_TRUE(read.usable());
  const batch_input& input = read.input;
  EXPECT_EQ(input.name, "b.tsv");
  EXPECT_EQ(input.whole_file_hash, batch_hash(content));  // of the bytes as read, the mark too
  // Unlike the whole-file hash, the identity leaves out the byte order mark and the CR LF that
  // ends the header.
  EXPECT_EQ(input.identity, batch_hash(header + "\tbuyer_country"));
  EXPECT_EQ(input.columns, (std::vector<field>{field::issue_date, field::due_date, field::client_ref,
                                                field::concept, field::subtotal, field::total_vat}));
  // buyer_country follows six record columns, so its cell index is 6, and it is absent from
  // `columns`.
  EXPECT_EQ(input.country_at, std::optional<std::size_t>(6));
  EXPECT_EQ(input.data_lines(), 2u);
  EXPECT_EQ(read_again(input), (lines{"2:x:1", "4:y:1"}));
}

// Read a line at a time, the lines and their origins are those of the file
// split whole (split_lines(), origins_of()).
TEST(ParseBatch, LinesAsTheWholeFileGivesThem) {
  const std::string long_line(100000, 'z');  // across the reading buffer's end
  const std::string contents[] = {
      header + "\n",
      header,
      header + "\na\na \t\nb\n\na\n",
      header + "\r\na\r\n" + long_line + "\r\n" + long_line + "\na",
      "\xEF\xBB\xBF" + header + "\n\n\n",
      header + "\na\r",
  };
  for (const std::string& content : contents) {
    SCOPED_TRACE(content.substr(0, 80));
    batch_read read = parse_batch("b.tsv", content);
    ASSERT_TRUE(read.usable());
    // The mark goes first, or it would be part of the header line and change the expected
    // identity.
    const std::vector<std::string> whole = split_lines(without_bom(content));
    const batch_origins origins = origins_of(whole);
    lines wanted;
    for (std::size_t i = 1; i < whole.size(); ++i) {
      if (whole[i].empty()) continue;
      wanted.push_back(std::to_string(i + 1) + ":" + whole[i] + ":" + std::to_string(origins.lines[i].seq));
    }
    EXPECT_EQ(read.input.identity, origins.identity);
    EXPECT_EQ(read.input.whole_file_hash, batch_hash(content));
    EXPECT_EQ(read.input.data_lines(), wanted.size());
    EXPECT_EQ(read_again(read.input), wanted);
    // A fresh reader starts over at the first data line; this round compares the keys, which
    // read_again() leaves out of its strings.
    batch_lines again(read.input);
    for (std::size_t i = 1; i < whole.size(); ++i) {
      if (whole[i].empty()) continue;
      batch_line line;
      ASSERT_TRUE(again.next(line));
      EXPECT_EQ(line.origin.key, origins.lines[i].key);
    }
  }
}

TEST(ParseBatch, Refusals) {
  struct refusal_case {
    std::string content;
    lines problems;
  };
  const refusal_case cases[] = {
      {"", {"b.tsv: no header line"}},
      {"\xEF\xBB\xBF", {"b.tsv: no header line"}},
      {header + "\tcolour\n", {"b.tsv:1: unknown column 'colour'"}},
      {"buyer_country\t" + header + "\tbuyer_country\n", {"b.tsv:1: column 'buyer_country' given twice"}},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.content);
    batch_read read = parse_batch("b.tsv", c.content);
    EXPECT_FALSE(read.usable());
    EXPECT_EQ(read.problems, c.problems);
  }
}

// A line the first pass did not see (the file written meanwhile) ends the
// reading, saying so, rather than giving a line whose seq is unknown.
TEST(ParseBatch, AFileChangedWhileItIsRead) {
  batch_read read = parse_batch("b.tsv", header + "\na\nb\n");
  ASSERT_TRUE(read.usable());
  // Same length as the original, with only b turned into c, so line positions hold and the content
  // alone gives the change away.
  const std::string changed = header + "\na\nc\n";
  ASSERT_EQ(::pwrite(read.input.file.fd(), changed.data(), changed.size(), 0), static_cast<ssize_t>(changed.size()));
  batch_lines again(read.input);
  batch_line line;
  // Line a is still among the first pass's keys, so reading fails only on reaching c.
  ASSERT_TRUE(again.next(line));
  EXPECT_EQ(line.text, "a");
  EXPECT_FALSE(again.next(line));
  EXPECT_EQ(again.failure(), "b.tsv: changed while it was read");
}

TEST(ReadBatch, AFileThatCannotBeRead) {
  result<batch_read> read = read_batch("no/such/batch.tsv");
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.error(), "no/such/batch.tsv: No such file or directory");
}

}  // namespace
}  // namespace qalo::invoice_tool
