#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/input/content_hash.h"

#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

namespace qalo::invoice_tool {
namespace {

// Numbers with a decimal comma and digit grouping, as some locales write them.
struct comma_numpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

class GlobalLocale : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::locale::global(std::locale(std::locale::classic(), new comma_numpunct)); }
  void TearDown() override { std::locale::global(saved_); }

 private:
  std::locale saved_;
};

qalo::bz::invoice closed_record() {
  qalo::bz::invoice record;
  record.issue_date = "2026-12-18";
  record.due_date = "2027-01-17";
  record.client_ref = "Smith & Sons";
  record.concept = "Boiler repair";
  record.subtotal = 1234.56;
  record.total_vat = 0.1;
  record.id = 16671;
  record.closed = true;
  return record;
}

TEST_F(GlobalLocale, LedgerLinesIgnoreIt) {
  std::string line = ledger_line(closed_record());
  const std::string tail = " 1234.5599999999999 0.10000000000000001 1 \n";
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(0, 6), "16671 ");
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);

  std::istringstream in(line);
  std::size_t records = 0;
  read_entries(
      in,
      [&records](std::size_t n, const ledger_entry& entry) {
        ++records;
        EXPECT_EQ(n, 1u);
        EXPECT_EQ(entry.record.subtotal, 1234.56);
        EXPECT_EQ(entry.record.total_vat, 0.1);
      },
      [](std::size_t n, const std::string& reason) { ADD_FAILURE() << n << ": " << reason; });
  EXPECT_EQ(records, 1u);
}

TEST(TagValue, EncodesWhatWouldSplitAWord) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"acme", "acme"},
      {"1 High Street", "1%20High%20Street"},
      {"50%\ttab\nline", "50%25%09tab%0Aline"},
      {std::string("nul\0", 4), "nul%00"},
      {"Caf\xc3\xa9", "Caf%C3%A9"},
      {"a=b", "a=b"},
      {"\x7f", "%7F"},
  };
  for (const auto& [value, encoded] : cases) {
    EXPECT_EQ(encode_tag_value(value), encoded);
    std::string back;
    EXPECT_TRUE(decode_tag_value(encoded, back)) << encoded;
    EXPECT_EQ(back, value);
  }
  std::string ignored;
  for (const char* bad : {"%", "%4", "%G0", "x%2"}) EXPECT_FALSE(decode_tag_value(bad, ignored)) << bad;
}

TEST(LedgerEntry, WritesAndReadsItsTags) {
  ledger_entry entry = entry_for(closed_record(), true);
  entry.tags["batch"] = "00ff";
  entry.tags["line"] = "7";
  std::string line = entry_line(entry);
  const std::string tail = " 1 batch=00ff line=7 out=pdf tag= %#329f2c37\n";
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);

  ledger_entry back;
  line.pop_back();
  ASSERT_EQ(parse_entry(line, back), "");
  EXPECT_EQ(back.record.id, 16671u);
  EXPECT_EQ(back.tags, entry.tags);
  EXPECT_FALSE(back.is_void());
}

TEST(LedgerEntry, ReadsOldLinesUnknownKeysAndVoids) {
  const std::string record = ledger_line(closed_record()).substr(0, ledger_line(closed_record()).size() - 1);
  struct line_case {
    std::string line;
    std::string reason;
    std::map<std::string, std::string> tags;
  };
  const line_case cases[] = {
      {record, "", {}},
      {record + "vat_rate=0.2 future=x%20y", "", {{"future", "x y"}, {"vat_rate", "0.2"}}},
      {record + "tag=", "", {{"tag", ""}}},
      {record + "extra", "unexpected text after the record", {}},
      {record + "Key=1", "unexpected text after the record", {}},
      {record + "=1", "unexpected text after the record", {}},
      {record + "tag=%Z1", "bad tag value in tag=%Z1", {}},
      {"16671 garbage", "unable to parse", {}},
      {entry_line(void_entry(16680, "counted without a record")).substr(
           0, entry_line(void_entry(16680, "counted without a record")).size() - 1),
       "", {{"void", "counted without a record"}}},
  };
  for (const line_case& c : cases) {
    ledger_entry entry;
    EXPECT_EQ(parse_entry(c.line, entry), c.reason) << c.line;
    if (c.reason.empty()) {
      EXPECT_EQ(entry.tags, c.tags) << c.line;
    }
  }
  ledger_entry voided;
  std::string line = entry_line(void_entry(16680, "why"));
  line.pop_back();
  ASSERT_EQ(parse_entry(line, voided), "");
  EXPECT_TRUE(voided.is_void());
  EXPECT_EQ(voided.record.id, 16680u);
  EXPECT_EQ(voided.tag("void"), "why");
  EXPECT_EQ(voided.tag("absent"), "");
}

// The words the tool writes read without a problem; anything else is
// reported, and the entry is still read with the first of a repeated key.
TEST(LedgerEntry, ReportsWordsTheToolDoesNotWrite) {
  std::string record = ledger_line(closed_record());
  record.pop_back();
  struct word_case {
    std::string words;
    std::vector<std::string> problems;
  };
  const word_case cases[] = {
      {"addr1=1%20High%20Street batch=00ff00ff00ff00ff buyer_country=FR einvoice=ubl key=0123456789abcdef line=1 "
       "out=pdf profile=fedcba9876543210 seq=12 tag= template=aaaaaaaaaaaaaaaa vat_rate=17.5",
       {}},
      {"einvoice=none vat_rate=20 void=why", {}},
      {"out=pdf out=svg", {"key given twice: out=svg (the first is read)"}},
      {"out=xyz", {"bad value: out=xyz (pdf or svg)"}},
      {"vat_rate=abc", {"bad value: vat_rate=abc (a rate in percent as the tool writes it, e.g. 20 or 17.5)"}},
      {"vat_rate=20.0", {"bad value: vat_rate=20.0 (a rate in percent as the tool writes it, e.g. 20 or 17.5)"}},
      {"vat_rate=0", {"bad value: vat_rate=0 (a rate in percent as the tool writes it, e.g. 20 or 17.5)"}},
      {"einvoice=xml", {"bad value: einvoice=xml (cii, ubl, peppol or none)"}},
      {"buyer_endpoint=0088:5012345678900 einvoice=peppol", {}},
      {"buyer_endpoint=1234:X", {"bad value: buyer_endpoint=1234:X (SCHEME:ID of the Peppol list of electronic address "
                                 "schemes)"}},
      {"buyer_endpoint=0088:5012345678901", {"bad value: buyer_endpoint=0088:5012345678901 (SCHEME:ID of the Peppol list "
                                             "of electronic address schemes)"}},
      {"buyer_country=gb", {"bad value: buyer_country=gb (an ISO 3166-1 alpha-2 country code)"}},
      {"buyer_country=XX", {"bad value: buyer_country=XX (an ISO 3166-1 alpha-2 country code)"}},
      {"batch=00FF00FF00FF00FF", {"bad value: batch=00FF00FF00FF00FF (16 lower-case hex digits)"}},
      {"profile=0123", {"bad value: profile=0123 (16 lower-case hex digits)"}},
      {"line=0 seq=07", {"bad value: line=0 (a whole number of 1 or more)",
                         "bad value: seq=07 (a whole number of 1 or more)"}},
      {"line=-1", {"bad value: line=-1 (a whole number of 1 or more)"}},
      {"void=", {"bad value: void= (a reason)"}},
      {"future=x%20y", {"unknown key: future=x%20y"}},
      {"tag=a unknown=1 tag=b out=pdf",
       {"unknown key: unknown=1", "key given twice: tag=b (the first is read)"}},
  };
  for (const word_case& c : cases) {
    ledger_entry entry;
    std::vector<std::string> problems;
    ASSERT_EQ(parse_entry(record + c.words, entry, &problems), "") << c.words;
    EXPECT_EQ(problems, c.problems) << c.words;
  }
  ledger_entry entry;
  ASSERT_EQ(parse_entry(record + "tag=first tag=second", entry), "");
  EXPECT_EQ(entry.tag("tag"), "first");
}

// A line damaged past its first word still names its number.
TEST(NumberWord, IsTheFirstWordWhenItIsADecimalNumber) {
  const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
      {"16672 2026-12-18 garbage", 16672},
      {"16672", 16672},
      {"  16672\tx", 16672},
      {"016672 x", 16672},
      {"18446744073709551615 x", 18446744073709551615u},
      {"18446744073709551616 x", std::nullopt},
      {"16672x y", std::nullopt},
      {"-16672 y", std::nullopt},
      {"garbage", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [line, number] : cases) EXPECT_EQ(number_word(line), number) << line;
}

TEST(BatchHash, IsFnv1aOfTheBytes) {
  // Worked out apart from this code.
  EXPECT_EQ(batch_hash(""), "cbf29ce484222325");
  EXPECT_EQ(batch_hash("a"), "af63dc4c8601ec8c");
  EXPECT_NE(batch_hash("ab"), batch_hash("ba"));
}

}  // namespace
}  // namespace qalo::invoice_tool
