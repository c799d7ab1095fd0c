#include "qalo-invoice/home/ledger.h"

#include <gtest/gtest.h>

#include "qalo-invoice/input/batch_file.h"
#include "qalo-invoice/input/content_hash.h"

namespace qalo::invoice_tool {
namespace {

using lines = std::vector<std::string>;

TEST(SplitLines, LineEndsAndCarriageReturns) {
  EXPECT_EQ(split_lines(""), lines{});
  EXPECT_EQ(split_lines("a"), lines{"a"});
  EXPECT_EQ(split_lines("a\n"), lines{"a"});
  EXPECT_EQ(split_lines("a\r\nb\r\n"), (lines{"a", "b"}));
  EXPECT_EQ(split_lines("a\n\nb"), (lines{"a", "", "b"}));
  EXPECT_EQ(split_lines("a\rb\n"), lines{"a\rb"});
}

TEST(SplitCells, EveryTabSplits) {
  EXPECT_EQ(split_cells("x"), lines{"x"});
  EXPECT_EQ(split_cells(""), lines{""});
  EXPECT_EQ(split_cells("a\t\tb\t"), (lines{"a", "", "b", ""}));
}

TEST(ParseHeader, AnyOrderOfKnownColumns) {
  header_result r = parse_header(
      {"total_vat", "concept", "file_tag", "subtotal", "client_ref", "due_date", "issue_date", "cli_addr2"});
  EXPECT_EQ(r.problems, lines{});
  EXPECT_EQ(r.columns, (std::vector<field>{field::total_vat, field::concept, field::file_tag, field::subtotal,
                                           field::client_ref, field::due_date, field::issue_date, field::cli_addr2}));
}

TEST(ParseHeader, EveryProblemNamed) {
  header_result r = parse_header({"issue_date", "Due_date", "client_ref", "issue_date", "concept", "vat", "subtotal"});
  EXPECT_EQ(r.problems, (lines{"unknown column 'Due_date'", "column 'issue_date' given twice",
                               "unknown column 'vat'", "missing column 'due_date'",
                               "missing column 'total_vat' or 'vat_rate'"}));
}

// A batch is known by its header and each line by its content and its
// occurrence: what editors change unseen does not count, any cell does.
TEST(OriginsOf, ContentAndOccurrence) {
  const std::string header = "issue_date\tclient_ref";
  batch_origins plain = origins_of(split_lines(header + "\nd\tA\nd\tB\n\nd\tA\nd\tA\n"));
  ASSERT_EQ(plain.lines.size(), 6u);
  EXPECT_EQ(plain.identity, batch_hash(header));
  EXPECT_EQ(plain.lines[0].key, "");  // the header is no invoice
  EXPECT_EQ(plain.lines[3].key, "");  // nor an empty line
  EXPECT_EQ(plain.lines[1].key, batch_hash("d\tA"));
  EXPECT_EQ(plain.lines[2].key, batch_hash("d\tB"));
  std::vector<std::size_t> seqs;
  for (const line_origin& line : plain.lines) seqs.push_back(line.seq);
  EXPECT_EQ(seqs, (std::vector<std::size_t>{0, 1, 1, 0, 2, 3}));

  // CR LF line ends, blanks at line ends and a byte-order mark: the same.
  batch_origins edited = origins_of(split_lines(without_bom("\xEF\xBB\xBF" + header + " \r\nd\tA\t \r\nd\tB  \r\n")));
  EXPECT_EQ(edited.identity, plain.identity);
  EXPECT_EQ(edited.lines[1].key, plain.lines[1].key);
  EXPECT_EQ(edited.lines[2].key, plain.lines[2].key);
  // Blanks inside the line, or at its start, count.
  batch_origins changed = origins_of(split_lines(header + "\tfile_tag\n d\tA\nd \tB\n"));
  EXPECT_NE(changed.identity, plain.identity);
  EXPECT_NE(changed.lines[1].key, plain.lines[1].key);
  EXPECT_NE(changed.lines[2].key, plain.lines[2].key);
  EXPECT_EQ(origins_of({}).lines.size(), 0u);
}

}  // namespace
}  // namespace qalo::invoice_tool
