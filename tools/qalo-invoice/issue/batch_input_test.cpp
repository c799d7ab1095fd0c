#include "qalo-invoice/issue/batch_input.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

using lines = std::vector<std::string>;

const std::string header = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat";

TEST(ParseBatch, WhatTheFileHolds) {
  batch_read read = parse_batch("b.tsv", "\xEF\xBB\xBF" + header + "\tbuyer_country\r\nx\r\n\r\ny\n");
  ASSERT_TRUE(read.usable());
  const batch_input& input = read.input;
  EXPECT_EQ(input.name, "b.tsv");
  EXPECT_EQ(input.content.substr(0, 3), "\xEF\xBB\xBF");  // the bytes as read, for the whole file's hash
  EXPECT_EQ(input.lines, (lines{header + "\tbuyer_country", "x", "", "y"}));
  EXPECT_EQ(input.columns, (std::vector<field>{field::issue_date, field::due_date, field::client_ref,
                                                field::concept, field::subtotal, field::total_vat}));
  EXPECT_EQ(input.country_at, std::optional<std::size_t>(6));
  EXPECT_EQ(input.data_lines(), 2u);
  EXPECT_EQ(input.origins.lines.size(), 4u);
  EXPECT_EQ(input.origins.lines[3].seq, 1u);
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

TEST(ReadBatch, AFileThatCannotBeRead) {
  result<batch_read> read = read_batch("no/such/batch.tsv");
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.error(), "no/such/batch.tsv: No such file or directory");
}

}  // namespace
}  // namespace qalo::invoice_tool
