/*
 * Pins down the text of a ledger line: how records, tags and void entries are written, and what
 * parse_entry() makes of them. Most tests are tables of words with the expected reason, problems
 * or tags, and many write an entry and read it back. The bytes matter as much as the values here,
 * since a line has to come out the same whatever the global locale is and whichever words it holds
 * that this version does not know. The batch hash is checked against fixed values.
 */
#include "qalo-invoice/home/ledger.h"

#include "qalo-invoice/home/check_word.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/input/content_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // The byte with value 3, not the digit: groups of three digits. Under this locale 1234.56 would
  // print as 1.234,56.
  std::string do_grouping() const override { return "\3"; }
};

// Makes the comma locale global for the length of one test and puts the earlier one back, so that
// other tests in the process are not affected.
class GlobalLocale : public ::testing::Test {
 protected:
  // The locale owns the facet and deletes it with its last user. global() returns the locale it
  // replaces, which TearDown() needs.
  void SetUp() override { saved_ = std::locale::global(std::locale(std::locale::classic(), new comma_numpunct)); }
  void TearDown() override { std::locale::global(saved_); }

 private:
  std::locale saved_;
};

// 1234.56 and 0.1 have no exact binary form, so they show whether amounts are written with enough
// digits to read back as the same double.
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
  // 17 significant digits are enough to recover any double exactly, which is why 0.1 appears as
  // 0.10000000000000001. Neither a comma nor a grouping point may show up.
  const std::string tail = " 1234.5599999999999 0.10000000000000001 1 \n";
  // Without this check a short line would make the subtraction below wrap around, and substr()
  // would throw.
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(0, 6), "16671 ");
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);

  // The stream is created while the comma locale is global and so carries it; the reader has to
  // cope with that too.
  std::istringstream in(line);
  std::size_t records = 0;
  read_entries(
      in,
      [&records](std::size_t n, const issued_invoice& entry) {
        ++records;
        EXPECT_EQ(n, 1u);
        // Exact comparison is intended: the digits written must give the very same double.
        EXPECT_EQ(entry.record.subtotal, 1234.56);
        EXPECT_EQ(entry.record.total_vat, 0.1);
      },
      [](std::size_t n, const std::string& reason) { ADD_FAILURE() << n << ": " << reason; });
  // Catches a reader that calls neither callback, for which the checks inside them would not run.
  EXPECT_EQ(records, 1u);
}

// Spaces, control characters, the percent sign and bytes outside ASCII become % and two upper-case
// hex digits, while an equals sign stays. Each case is also decoded, so the two directions are
// checked against each other. The NUL case gives its length because a plain literal would end at
// the NUL.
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
  // A percent sign needs two hex digits after it: these have none, one, a G in place of a digit,
  // and one at the end of the text.
  for (const char* bad : {"%", "%4", "%G0", "x%2"}) EXPECT_FALSE(decode_tag_value(bad, ignored)) << bad;
}

TEST(LedgerEntry, WritesAndReadsItsTags) {
  issued_invoice entry = entry_for(closed_record(), true, {});
  entry.batch.batch = "00ff";
  entry.batch.line = 7;
  std::string line = entry_line(entry);
  // The tags come in key order, tag= is written though its value is empty, and the check word is
  // the last on the line.
  const std::string tail = " 1 batch=00ff line=7 out=pdf tag= %#329f2c37\n";
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);

  issued_invoice back;
  // entry_line() ends with a line end, but parse_entry() takes the line without it.
  line.pop_back();
  ASSERT_EQ(parse_entry(line, back), "");
  EXPECT_EQ(back.record.id, 16671u);
  EXPECT_EQ(entry_words(back), entry_words(entry));
  EXPECT_FALSE(back.is_void());
}

TEST(LedgerEntry, ReadsOldLinesUnknownKeysAndVoids) {
  // Without its line end the record still ends in a space, so the cases can append words directly.
  const std::string record = ledger_line(closed_record()).substr(0, ledger_line(closed_record()).size() - 1);
  struct line_case {
    std::string line;
    std::string reason;
    std::map<std::string, std::string> tags;
  };
  // The tags are the decoded values, so x%20y is expected as "x y". Lines with nothing but a
  // record must read as well. A word that is not a lower-case key followed by = fails the whole
  // line, and so does a value that cannot be decoded.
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
    issued_invoice entry;
    EXPECT_EQ(parse_entry(c.line, entry), c.reason) << c.line;
    // A line that was refused has no tags worth comparing.
    if (c.reason.empty()) {
      EXPECT_EQ(entry_words(entry), c.tags) << c.line;
    }
  }
  issued_invoice voided;
  std::string line = entry_line(void_entry(16680, "why"));
  line.pop_back();
  ASSERT_EQ(parse_entry(line, voided), "");
  EXPECT_TRUE(voided.is_void());
  EXPECT_EQ(voided.record.id, 16680u);
  EXPECT_EQ(entry_words(voided)["void"], "why");
  EXPECT_EQ(entry_words(voided).count("absent"), 0u);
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
  // Problems come in the order of the words, so line=0 seq=07 gives two. The form counts and not
  // only the meaning: 20.0 is the same rate as 20 but is reported, as is 07. The two 0088
  // endpoints differ in their last digit alone, and only the one ending in 0 is accepted.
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
      // A key this version does not know is kept, and is no problem.
      {"future=x%20y", {}},
      {"tag=a unknown=1 tag=b out=pdf", {"key given twice: tag=b (the first is read)"}},
  };
  for (const word_case& c : cases) {
    issued_invoice entry;
    std::vector<std::string> problems;
    // An empty reason is required in every case: a bad word is a remark about an entry, not
    // grounds for refusing its line.
    ASSERT_EQ(parse_entry(record + c.words, entry, &problems), "") << c.words;
    EXPECT_EQ(problems, c.problems) << c.words;
  }
  // The first of a repeated key is also the one kept when the caller asks for no problems.
  issued_invoice entry;
  ASSERT_EQ(parse_entry(record + "tag=first tag=second", entry), "");
  EXPECT_EQ(entry.file_tag, "first");
}

// Every field of an issued invoice is written and read back as it was:
// each set alone, then all at once, which writes every key the reader knows.
TEST(IssuedInvoice, EveryFieldGoesThroughItsLineAndBack) {
  using setter = void (*)(issued_invoice&);
  // Each row pairs the key of a tag with a setter for the field behind it; lambdas without
  // captures convert to the plain function pointer. The value must differ from the field's
  // default, or the comparison below fails. An empty addr2 counts as different from one that was
  // not set, so it must survive the round trip as well. A new tag needs a row here.
  const std::pair<const char*, setter> fields[] = {
      {"tag", [](issued_invoice& e) { e.file_tag = "b%d"; }},
      {"addr1", [](issued_invoice& e) { e.address[0] = "1 High St"; }},
      {"addr2", [](issued_invoice& e) { e.address[1] = ""; }},
      {"addr3", [](issued_invoice& e) { e.address[2] = "Leeds"; }},
      {"out", [](issued_invoice& e) { e.out = render_mode::svg_only; }},
      {"vat_rate", [](issued_invoice& e) { e.vat_rate = 1750; }},
      {"einvoice", [](issued_invoice& e) { e.einvoice = einvoice_syntax::peppol; }},
      {"einvoice_form", [](issued_invoice& e) { e.einvoice_form = einvoice_edition::page_order; }},
      {"buyer_country", [](issued_invoice& e) { e.buyer_country = "FR"; }},
      {"buyer_endpoint", [](issued_invoice& e) { e.buyer_endpoint = "0088:5012345678900"; }},
      {"batch", [](issued_invoice& e) { e.batch.batch = "00ff00ff00ff00ff"; }},
      {"line", [](issued_invoice& e) { e.batch.line = 12; }},
      {"key", [](issued_invoice& e) { e.batch.key = "0123456789abcdef"; }},
      {"seq", [](issued_invoice& e) { e.batch.seq = 3; }},
      {"profile", [](issued_invoice& e) { e.profile_hash = "fedcba9876543210"; }},
      {"template", [](issued_invoice& e) { e.template_hash = "aaaaaaaaaaaaaaaa"; }},
      {"lines", [](issued_invoice& e) {
         e.lines = R"([{"description":"Oak","qty":"14","unit":"MTR","price":"12.4","vat_rate":"20"}])";
       }},
      {"page_form", [](issued_invoice& e) { e.page_shows_discounts = true; }},
      {"tax_point", [](issued_invoice& e) { e.tax_point = "2026-11-30"; }},
      {"buyer_ref", [](issued_invoice& e) { e.buyer_ref = "PO 7"; }},
      {"order_ref", [](issued_invoice& e) { e.order_ref = "ORD-1"; }},
      {"note", [](issued_invoice& e) { e.note = "Thank you"; }},
      {"town", [](issued_invoice& e) { e.town = "Hebden Bridge"; }},
      {"postcode", [](issued_invoice& e) { e.postcode = "HX7 8AB"; }},
      {"client", [](issued_invoice& e) { e.client = "acme"; }},
      {"credits", [](issued_invoice& e) { e.credit.number = 16670; }},
      {"credits_date", [](issued_invoice& e) { e.credit.date = "2026-11-01"; }},
      {"reason", [](issued_invoice& e) { e.credit.reason = "Wrong rate"; }},
      {"vat_left", [](issued_invoice& e) { e.credit.vat_left = "20:2.00,5:0.05"; }},
      {"void", [](issued_invoice& e) { e.void_reason = "render failed"; }},
  };
  // Uses EXPECT throughout because an ASSERT returns without a value and would not compile in a
  // lambda that returns an entry.
  auto read_back = [](const issued_invoice& entry) {
    std::string line = entry_line(entry);
    issued_invoice back;
    std::vector<std::string> problems;
    line.pop_back();
    EXPECT_EQ(parse_entry(line, back, &problems), "") << line;
    EXPECT_EQ(problems, std::vector<std::string>{}) << line;
    return back;
  };
  // Collects every setter in turn, so that after the loop it has all the fields at once.
  issued_invoice all;
  all.record = closed_record();
  for (const auto& [key, set] : fields) {
    SCOPED_TRACE(key);
    // Starts afresh for each key, so that one and none differ in a single field.
    issued_invoice none;
    none.record = closed_record();
    issued_invoice one = none;
    set(one);
    // If the comparison overlooked a field, the round trip below would pass even with that field
    // lost.
    EXPECT_FALSE(one == none) << "the field is not compared";
    EXPECT_EQ(entry_words(one).count(key), 1u);
    EXPECT_TRUE(read_back(one) == one);
    set(all);
  }
  EXPECT_TRUE(read_back(all) == all);
  // The words come from a map and are sorted already; the known tags are sorted to match. The
  // comparison fails when a tag the reader knows has no row in the table above, or when a key is
  // written that the reader does not know.
  std::vector<std::string> written, known;
  for (const auto& [key, value] : entry_words(all)) written.push_back(key);
  for (const tag_form& form : known_tags()) known.push_back(form.key);
  std::sort(known.begin(), known.end());
  EXPECT_EQ(written, known);
  // Words kept for unknown keys are part of an entry's identity too.
  issued_invoice other = all;
  other.kept_words["future"] = "1";
  EXPECT_FALSE(other == all);
}

// A line a newer version wrote reads back to its very bytes, the words of
// keys this version does not know among the others in key order; so does
// one with a bad value, kept as it is. The unknown words are given in the
// line's order.
TEST(IssuedInvoice, KeepsWordsItDoesNotKnowByteForByte) {
  std::string record = ledger_line(closed_record());
  record.pop_back();
  // The words of each case stand in key order because that is the order they are written in. The
  // lower-case %2a shows that the raw word is kept: the encoder writes its hex digits in upper
  // case and would not give it back. Known keys with bad values, such as line=0 or einvoice=xml,
  // are not listed as unknown but must still come back unchanged.
  const struct {
    std::string words;
    std::vector<std::string> unknown;
  } cases[] = {
      {"aaa=1 out=pdf tag=", {"aaa=1"}},
      {"out=pdf rating=x%20y%2a tag= zone=%C3%A9", {"rating=x%20y%2a", "zone=%C3%A9"}},
      {"colour= einvoice=xml out=pdf vat_rate=20.0", {"colour="}},
      {"credits=07 line=0 out=svg void=", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    // The check word has to be there from the start, since entry_line() writes one and the two
    // lines are compared whole.
    const std::string line = with_check_word(record + c.words);
    issued_invoice entry;
    std::vector<std::string> unknown;
    // No list of problems is asked for, as some of these words are bad on purpose.
    ASSERT_EQ(parse_entry(line, entry, nullptr, &unknown), "");
    EXPECT_EQ(unknown, c.unknown);
    EXPECT_EQ(entry_line(entry), line + "\n");
  }
}

// A line damaged past its first word still names its number.
TEST(NumberWord, IsTheFirstWordWhenItIsADecimalNumber) {
  // Leading blanks are skipped, a leading zero does not make the number octal, and the word must
  // be digits to its end, so 16672x names nothing. 18446744073709551615 is the largest 64-bit
  // value; one more gives no number instead of wrapping to 0.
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
  // One byte is enough to tell FNV-1a from FNV-1, which multiplies before it mixes the byte in.
  EXPECT_EQ(batch_hash("a"), "af63dc4c8601ec8c");
  // The same bytes in another order must not give the same hash.
  EXPECT_NE(batch_hash("ab"), batch_hash("ba"));
}

}  // namespace
}  // namespace qalo::invoice_tool
