/*
 * Checks an invoice's text form from both ends: the exact text that to_stream writes, and what
 * from_stream makes of it. The form is one line of blank-separated fields, with the id first, then
 * four base58 words, two amounts and the closed flag. Most tests build a record, write it to a
 * string stream and read it into a second record, while others feed hand-made texts that must be
 * refused. Numbers follow the formatting of the stream in use, so writer and reader have to agree
 * on it.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <vector>

#include "invoice/invoice.h"
#include "invoice/test_home.h"
#include "qalo/gov/crypto/b58.h"

namespace qalo::bz {
namespace {

using qalo::gov::crypto::b58::encode;
using testing::complete_record;

// A new stream per call means default formatting: decimal, six significant digits, and 0 or 1 for
// the flag.
std::string text_form(const invoice& r) {
  std::ostringstream os;
  r.to_stream(os);
  return os.str();
}

// The total of 121 never shows up in the text, which lets the tests see that it is not part of the
// form.
invoice closed_record() {
  invoice r = complete_record();
  r.id = 16671;
  r.total = 121;
  r.closed = true;
  return r;
}

TEST(TextForm, WritesEightFieldsEachFollowedByOneBlank) {
  const invoice r = closed_record();
  EXPECT_EQ(text_form(r), "16671 " + encode("2021-03-01") + " " + encode("2021-03-31") + " " + encode("ACME-7") +
                              " " + encode("Consulting, March") + " 100 21 1 ");
}

TEST(TextForm, RecordWithEmptyStringsIsWrittenButDoesNotReadBack) {
  invoice r;
  r.subtotal = 100;
  r.total_vat = 21;
  const std::string text = text_form(r);
  // The five blanks are the one after the id plus one for each empty word. On reading they are
  // skipped as a single gap, so "100", "21" and "0" are taken for words and the fourth word is
  // missing.
  EXPECT_EQ(text, "0     100 21 0 ");

  invoice back;
  std::istringstream is(text);
  EXPECT_EQ(back.from_stream(is), "unable to parse");
  EXPECT_TRUE(is.fail());
}

TEST(TextForm, ClosedRecordReadsBackIntoANewRecord) {
  const invoice r = closed_record();
  std::istringstream is(text_form(r));

  invoice back;
  // These fields get values that the written record does not share, such as a total of 7 against
  // 121, so anything from_stream overwrites or resets would show.
  back.cli_addr1 = "kept 1";
  back.cli_addr2 = "kept 2";
  back.cli_addr3 = "kept 3";
  back.file_tag = "kept tag";
  back.total = 7;
  ASSERT_EQ(back.from_stream(is), "");
  EXPECT_EQ(back.id, 16671u);
  EXPECT_TRUE(back.closed);
  EXPECT_EQ(back.issue_date, r.issue_date);
  EXPECT_EQ(back.due_date, r.due_date);
  EXPECT_EQ(back.client_ref, r.client_ref);
  EXPECT_EQ(back.concept, r.concept);
  EXPECT_EQ(back.subtotal, 100);
  EXPECT_EQ(back.total_vat, 21);
  // Not part of the text form.
  EXPECT_EQ(back.total, 7);
  EXPECT_EQ(back.cli_addr1, "kept 1");
  EXPECT_EQ(back.cli_addr2, "kept 2");
  EXPECT_EQ(back.cli_addr3, "kept 3");
  EXPECT_EQ(back.file_tag, "kept tag");
}

TEST(TextForm, TextsWithWhiteSpaceAndAnyByteComeBackUnchanged) {
  invoice r = complete_record();
  r.issue_date = "1 March\n2021";
  // The explicit length keeps the leading null bytes, where a plain C string would already end.
  // The eleventh byte is the literal's own terminator, so the text also ends in a null.
  r.due_date = std::string("\0\0tab\there", 11);
  r.client_ref = "\xff\xfe not UTF-8 \xc3";
  r.concept = "line one\r\nline two ";
  std::istringstream is(text_form(r));
  invoice back;
  ASSERT_EQ(back.from_stream(is), "");
  EXPECT_EQ(back.issue_date, r.issue_date);
  EXPECT_EQ(back.due_date, r.due_date);
  EXPECT_EQ(back.client_ref, r.client_ref);
  EXPECT_EQ(back.concept, r.concept);
}

TEST(TextForm, DefaultStreamKeepsSixSignificantDigits) {
  invoice r = complete_record();
  r.subtotal = 12345.67;
  r.total_vat = 1000000;
  const std::string text = text_form(r);
  // Six digits turn 12345.67 into 12345.7, and 1000000 needs seven, so it switches to an exponent.
  // Reading back therefore gives the rounded amount, not the original one.
  EXPECT_NE(text.find(" 12345.7 1e+06 0 "), std::string::npos) << text;

  std::istringstream is(text);
  invoice back;
  ASSERT_EQ(back.from_stream(is), "");
  EXPECT_EQ(back.subtotal, 12345.7);
  EXPECT_EQ(back.total_vat, 1e6);
}

TEST(TextForm, UsesAndKeepsTheCallersStreamFormatting) {
  const invoice r = closed_record();
  std::ostringstream os;
  os << std::hex << std::fixed << std::setprecision(2) << std::boolalpha;
  r.to_stream(os);
  // 16671 is 0x411f. Fixed notation with precision 2 gives both amounts two decimals, and
  // boolalpha spells out the flag.
  EXPECT_EQ(os.str(), "411f " + encode("2021-03-01") + " " + encode("2021-03-31") + " " + encode("ACME-7") + " " +
                          encode("Consulting, March") + " 100.00 21.00 true ");
  EXPECT_EQ(os.flags(), std::ios::hex | std::ios::fixed | std::ios::boolalpha | std::ios::skipws);
  EXPECT_EQ(os.precision(), 2);

  // The reader needs the same base and boolalpha: in decimal, "411f" would stop at the f and give
  // 411. Fixed and the precision matter for writing only.
  std::istringstream is(os.str());
  is >> std::hex >> std::boolalpha;
  invoice back;
  ASSERT_EQ(back.from_stream(is), "");
  EXPECT_EQ(back.id, 16671u);
  EXPECT_TRUE(back.closed);
}

TEST(TextForm, LastFieldNeedsNoTrailingBlank) {
  std::string text = text_form(closed_record());
  text.pop_back();
  std::istringstream is(text);
  invoice back;
  EXPECT_EQ(back.from_stream(is), "");
  // Reading the flag runs into the end of the text, which sets eofbit but is no failure.
  EXPECT_TRUE(is.eof());
  EXPECT_TRUE(back.closed);
}

TEST(TextForm, RecordsFollowEachOtherInOneStream) {
  invoice first = closed_record();
  invoice second = complete_record();
  second.client_ref = "OTHER";
  second.subtotal = 5.5;
  std::stringstream ss;
  first.to_stream(ss);
  // from_stream stops right behind the closed flag. The blank left there and this extra white
  // space are skipped when the next id is read.
  ss << "\n\t";
  second.to_stream(ss);

  invoice a, b;
  ASSERT_EQ(a.from_stream(ss), "");
  ASSERT_EQ(b.from_stream(ss), "");
  EXPECT_EQ(a.id, 16671u);
  EXPECT_EQ(a.client_ref, "ACME-7");
  EXPECT_EQ(b.id, 0u);
  EXPECT_EQ(b.client_ref, "OTHER");
  EXPECT_EQ(b.subtotal, 5.5);
  EXPECT_FALSE(b.closed);
}

TEST(TextForm, MalformedTextIsUnableToParse) {
  // Valid words, so that each text below fails only for the reason noted beside it.
  const std::string words = encode("a") + " " + encode("b") + " " + encode("c") + " " + encode("d");
  const std::vector<std::string> texts = {
      "",                                // nothing at all
      "seven",                           // id not a number
      "1 ",                              // ends after id
      "1 " + words + " 100 VAT 0",       // amount not a number
      "1 " + words + " 100 21 2",        // bool other than 0 or 1
      "1 " + words + " 100 21",          // ends before closed
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::istringstream is(text);
    invoice r;
    EXPECT_EQ(r.from_stream(is), "unable to parse");
  }
}

// The codec reads such a word as "", which must not pass for a record.
TEST(TextForm, WordWithAByteOutsideTheBase58AlphabetIsUnableToParse) {
  const std::string a = encode("2021-03-01"), b = encode("2021-03-31"), c = encode("ACME-7"), d = encode("x");
  const std::vector<std::string> texts = {
      "1 " + a + " " + b + " " + c + " 0OIl 100 21 1",      // letters the alphabet leaves out
      "1 " + a + " " + b + " " + c + "+ " + d + " 100 21 1",  // a sign glued on
      "1 " + a + " " + b + "_ " + c + " " + d + " 100 21 1",
      "1 \xC3\xA9" + a + " " + b + " " + c + " " + d + " 100 21 1",  // a non-ASCII byte first
      "1 " + a + " " + b + " " + c + " " + d + std::string(1, '\0') + " 100 21 1",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::istringstream is(text);
    invoice r;
    EXPECT_EQ(r.from_stream(is), "unable to parse");
  }
  // Every character of the alphabet is still accepted.
  const std::string all = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
  // The whole alphabet stands as a single word in the place of issue_date.
  std::istringstream is("1 " + all + " " + b + " " + c + " " + d + " 100 21 1");
  invoice r;
  EXPECT_EQ(r.from_stream(is), "");
  // The expected bytes come from the codec itself, since this test is about accepting the word and
  // not about the decoding.
  EXPECT_EQ(r.issue_date, qalo::gov::crypto::b58::decode_string(all));
  EXPECT_EQ(r.concept, "x");
}

TEST(TextForm, DumpWritesNothing) {
  std::ostringstream os;
  os << "before";
  closed_record().dump(os);
  // The earlier text is still there, so dump() neither adds to the stream nor rewinds it.
  EXPECT_EQ(os.str(), "before");
  EXPECT_TRUE(os.good());
}

}  // namespace
}  // namespace qalo::bz
