// The text form's numbers against the stream's own operators: for every
// stream state the written bytes, and for every text the values read, the
// state bits set and the characters left, must be those of operator<< and
// operator>> on the same stream state.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iomanip>
#include <iterator>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "qalo/gov/crypto/b58.h"

namespace qalo::bz {
namespace {

namespace b58 = qalo::gov::crypto::b58;
using namespace std::string_literals;

// The classic locale's number punctuation, but as a locale of its own.
struct same_numpunct : std::numpunct<char> {};
// A comma for the decimal point and groups of three.
struct comma_numpunct : std::numpunct<char> {
  // Applies to amounts only. An amount of 1234.5 is written "1.234,5" under this locale, so the
  // same facet must be on the reading stream for that text to be understood again.
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds one byte of value 3, not the digit '3'. The last group size repeats, so id
  // 16671 becomes "16.671" and a 20-digit id gets six separators.
  std::string do_grouping() const override { return "\3"; }
};

using setup = std::function<void(std::ios&)>;
// The setup takes std::ios, the common base of input and output streams, so one entry can prepare
// both the writing and the reading side.
struct state_case {
  const char* name;
  setup apply;
};

// The table is built on first use and shared by the write and read tests. Each setup must be run
// on a fresh stream, because states would otherwise pile up. A locale takes ownership of the facet
// passed to it with new, so nothing here deletes it.
const std::vector<state_case>& stream_states() {
  static const std::vector<state_case> states = {
      {"default", [](std::ios&) {}},
      {"precision 0", [](std::ios& s) { s.precision(0); }},
      {"precision 1", [](std::ios& s) { s.precision(1); }},
      {"precision 3", [](std::ios& s) { s.precision(3); }},
      {"precision 15", [](std::ios& s) { s.precision(15); }},
      {"precision 17", [](std::ios& s) { s.precision(17); }},
      {"precision 25", [](std::ios& s) { s.precision(25); }},
      {"precision -1", [](std::ios& s) { s.precision(-1); }},
      {"showpos", [](std::ios& s) { s.setf(std::ios::showpos); }},
      {"uppercase", [](std::ios& s) { s.setf(std::ios::uppercase); }},
      {"showpoint", [](std::ios& s) { s.setf(std::ios::showpoint); }},
      {"fixed", [](std::ios& s) { s.setf(std::ios::fixed, std::ios::floatfield); }},
      {"scientific", [](std::ios& s) { s.setf(std::ios::scientific, std::ios::floatfield); }},
      {"hexfloat", [](std::ios& s) { s.setf(std::ios::fixed | std::ios::scientific, std::ios::floatfield); }},
      {"hex", [](std::ios& s) { s.setf(std::ios::hex, std::ios::basefield); }},
      {"boolalpha", [](std::ios& s) { s.setf(std::ios::boolalpha); }},
      {"noskipws", [](std::ios& s) { s.unsetf(std::ios::skipws); }},
      {"width 12, fill *", [](std::ios& s) { s.width(12); s.fill('*'); }},
      {"left, width 3", [](std::ios& s) { s.setf(std::ios::left, std::ios::adjustfield); s.width(3); }},
      {"classic numpunct in a locale of its own",
       [](std::ios& s) { s.imbue(std::locale(std::locale::classic(), new same_numpunct)); }},
      {"comma locale", [](std::ios& s) { s.imbue(std::locale(std::locale::classic(), new comma_numpunct)); }},
  };
  return states;
}

// The concept holds a tab and a newline on purpose: written raw, they would split the word on
// reading, so the encoding has to hide them. The fixed texts leave the numbers and the closed flag
// as the only things that vary.
invoice record_with(std::uint64_t id, double subtotal, double total_vat, bool closed) {
  invoice r;
  r.issue_date = "2026-12-18";
  r.due_date = "2027-01-17";
  r.client_ref = "ACME 42";
  r.concept = "Support\tand\nparts";
  r.id = id;
  r.subtotal = subtotal;
  r.total_vat = total_vat;
  r.closed = closed;
  return r;
}

// What the record's text form is, written field by field with the stream's
// own operators.
std::string reference_text(const invoice& r, const setup& apply) {
  std::ostringstream os;
  apply(os);
  // The id is the first formatted insertion and therefore the only one that a width applies to,
  // since operator<< sets the width back to 0. With width 12 and fill '*', 16671 becomes
  // "*******16671" and all later fields are unpadded.
  os << r.id << ' ';
  std::string words;
  for (const std::string* t : {&r.issue_date, &r.due_date, &r.client_ref, &r.concept}) words += b58::encode(*t) + ' ';
  // write() is unformatted output, so width, fill and adjustment cannot touch the encoded words.
  os.write(words.data(), static_cast<std::streamsize>(words.size()));
  os << r.subtotal << ' ' << r.total_vat << ' ' << r.closed << ' ';
  return os.str();
}

// Besides returning the text, this checks what to_stream leaves behind on the caller's stream.
std::string written_text(const invoice& r, const setup& apply) {
  std::ostringstream os;
  apply(os);
  // Taken after the setup ran, so the comparison is with the caller's formatting and not with the
  // defaults.
  const std::ios::fmtflags flags = os.flags();
  const std::streamsize precision = os.precision();
  r.to_stream(os);
  EXPECT_EQ(os.flags(), flags);
  EXPECT_EQ(os.precision(), precision);
  // Also holds for the states that set a width, because writing the id has to use it up just as
  // operator<< does.
  EXPECT_EQ(os.width(), 0);
  EXPECT_TRUE(os.good());
  return os.str();
}

const double tiny = std::numeric_limits<double>::denorm_min();
const double huge = std::numeric_limits<double>::max();
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// The values sit where formatting changes course. At six digits 999999.5 rounds up to "1e+06", and
// 0.0001 stays plain while 0.00001 turns into "1e-05". Others are the smallest normal double and
// the subnormal next to it, an integer just above 2^53 that a double cannot hold, and 2^64, one
// more than the largest id.
const std::vector<double>& tricky_amounts() {
  static const std::vector<double> amounts = {
      0.0, -0.0, 1, -1, 0.1, 0.5, 1.5, 2.5, 9.5, 99.5, 999999.5, 100, 21, 1234.5, 246.9, 12345.67, 123456,
      999999, 1e6, 1e15, 1e16, 1e17, 1e21, 1e22, 1e100, 1e308, 0.0001, 0.00001, 1e-5, 1.5e-5, 1e-300,
      2.2250738585072014e-308, 2.225073858507201e-308, tiny, -tiny, 5e-324 * 3, huge, -huge, 9007199254740993.0,
      0.3, 1.0 / 3, 2.0 / 3, -2.0 / 3, 0.15, 0.25, 0.35, 1.25, 123.456, 4.35, 8.875, 1e-7, 9.9999995, 9.99999949999,
      inf, -inf, nan, -nan, std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), 18446744073709551616.0};
  return amounts;
}

TEST(TextFormNumbers, WrittenAsTheStreamWritesThemInEveryState) {
  const std::vector<std::uint64_t> ids = {0, 7, 16671, std::numeric_limits<std::uint64_t>::max()};
  for (const state_case& state : stream_states()) {
    SCOPED_TRACE(state.name);
    for (const double amount : tricky_amounts()) {
      for (const std::uint64_t id : ids) {
        // The VAT gets the negated amount, so each value is written with both signs. signbit()
        // also tells -0.0 and a negative NaN apart, which a comparison with 0 would not.
        const invoice r = record_with(id, amount, -amount, std::signbit(amount));
        SCOPED_TRACE(reference_text(r, state.apply));
        EXPECT_EQ(written_text(r, state.apply), reference_text(r, state.apply));
      }
    }
  }
}

// Random bit patterns cover every kind of double, subnormals and NaNs with
// any payload and sign included; random integers and short decimals the
// values that invoices hold.
TEST(TextFormNumbers, RandomAmountsAreWrittenAsTheStreamWritesThem) {
  // The fixed seed makes a failing run repeatable.
  std::mt19937_64 random(20261218);
  const std::vector<std::streamsize> precisions = {-1, 0, 1, 2, 5, 6, 7, 9, 12, 15, 16, 17, 18};
  for (int i = 0; i < 20000; ++i) {
    double amounts[2];
    for (double& a : amounts) {
      const std::uint64_t bits = random();
      switch (random() % 4) {
        case 0: std::memcpy(&a, &bits, sizeof a); break;
        // The shift spreads the integers over all magnitudes: a shift of 0 keeps 64 bits, one of
        // 63 leaves only 0 or -1.
        case 1: a = static_cast<double>(static_cast<std::int64_t>(bits) >> (bits % 64)); break;
        // Gives 0.00 to 99999.99 in steps of a hundredth; 1234567 becomes 12345.67.
        case 2: a = static_cast<double>(bits % 10000000) / 100; break;
        // Shifting by 11 leaves 53 bits, which a double holds exactly. The scale runs from 2^-1100
        // to 2^1099, so the results reach down into the subnormals and up to infinity.
        default: a = std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(bits % 2200) - 1100); break;
      }
    }
    const std::streamsize precision = precisions[random() % precisions.size()];
    const setup apply = [precision](std::ios& s) { s.precision(precision); };
    const invoice r = record_with(random(), amounts[0], amounts[1], random() % 2 == 0);
    const std::string expected = reference_text(r, apply);
    // ASSERT ends the test at the first mismatch instead of reporting up to 20000 of them.
    ASSERT_EQ(written_text(r, apply), expected) << "precision " << precision;
  }
}

// What one reading gave: the fields, the state bits, what is left unread.
struct reading {
  std::string result;
  std::uint64_t id;
  std::string words[4];
  // Kept as bit patterns because comparing doubles would call a NaN different from itself and -0.0
  // equal to 0.0.
  std::uint64_t subtotal_bits, total_vat_bits;
  bool closed;
  std::ios::iostate state;
  std::string rest;
};

std::uint64_t bits_of(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// Fields that an extraction which never happens leaves as they were.
invoice before_reading() {
  // The start values show whether a field was touched: a failed number conversion stores 0,
  // whereas an extraction on an already failed stream leaves 99 in place. The four words are valid
  // base58, and by_operators decodes them even if they were never extracted, so the comparison
  // also covers what from_stream does with words it did not reach.
  invoice r;
  r.id = 99;
  r.issue_date = "2";
  r.due_date = "3";
  r.client_ref = "4";
  r.concept = "5";
  r.subtotal = -7.25;
  r.total_vat = 3.5;
  r.closed = true;
  return r;
}

// The state has to be copied before clear() wipes it. The rest is then taken straight from the
// buffer, so white space is kept and every unread byte counts.
reading finish(std::istringstream& is, const invoice& r, const std::string& result) {
  reading out{result, r.id, {r.issue_date, r.due_date, r.client_ref, r.concept},
              bits_of(r.subtotal), bits_of(r.total_vat), r.closed, is.rdstate(), ""};
  is.clear();
  out.rest.assign(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
  return out;
}

reading by_from_stream(const std::string& text, const setup& apply) {
  std::istringstream is(text);
  apply(is);
  invoice r = before_reading();
  const std::string result = r.from_stream(is);
  return finish(is, r, result);
}

// The stream's own extraction of the same fields, then the words' check
// and decoding.
reading by_operators(const std::string& text, const setup& apply) {
  std::istringstream is(text);
  apply(is);
  invoice r = before_reading();
  is >> r.id >> r.issue_date >> r.due_date >> r.client_ref >> r.concept >> r.subtotal >> r.total_vat >> r.closed;
  const std::string alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
  bool words = true;
  for (std::string* w : {&r.issue_date, &r.due_date, &r.client_ref, &r.concept}) {
    // The check must come before the next line overwrites the word with its decoded form. Decoding
    // still runs for every word once one has failed, as only the check is short-circuited.
    words = words && w->find_first_not_of(alphabet) == std::string::npos;
    *w = b58::decode_string(*w);
  }
  // fail() is true for failbit and badbit but not for eofbit alone, so a text that ends right
  // after the closed flag still counts as read.
  return finish(is, r, is.fail() || !words ? "unable to parse" : "");
}

// Both readings start from the same text, setup and field values. EXPECT is used throughout so
// that one failure shows every field that differs.
void expect_same_reading(const std::string& text, const setup& apply) {
  const reading got = by_from_stream(text, apply);
  const reading want = by_operators(text, apply);
  EXPECT_EQ(got.result, want.result);
  EXPECT_EQ(got.id, want.id);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(got.words[i], want.words[i]) << "word " << i;
  EXPECT_EQ(got.subtotal_bits, want.subtotal_bits);
  EXPECT_EQ(got.total_vat_bits, want.total_vat_bits);
  EXPECT_EQ(got.closed, want.closed);
  EXPECT_EQ(got.state, want.state);
  EXPECT_EQ(got.rest, want.rest);
}

// Four one-character words from the alphabet, so that any failure comes from the number under
// test.
const std::string words = "2 3 4 5";

// Number texts that the stream's reading treats in its own way.
const std::vector<std::string>& tricky_number_texts() {
  // Several entries straddle a limit. 2.4e-324 lies below half the smallest subnormal and rounds
  // to 0, while 2.5e-324 rounds up to it. For an unsigned id, -18446744073709551615 wraps to 1,
  // but one further is out of range. Two literals are split in the middle because the escape
  // before the split would otherwise swallow the digit after it, and the s suffix keeps the null
  // byte.
  static const std::vector<std::string> texts = {
      "0", "1", "-0", "+1", "00", "007", "1.5", "-1.5", "+.5", ".5", "5.", ".", "-", "+", "-.", "+-1", "--1",
      "1..2", "1.2.3", "1e5", "1E5", "1e+5", "1e-5", "1e", "1e+", "1e-", "1E-", "e5", ".e5", "0e0", "1e5e6",
      "1e5.5", "1.5e", "1ee5", "1e+-5", "0x1F", "0X1p3", "inf", "-inf", "nan", "infinity", "1e400", "-1e400",
      "1e-400", "-1e-400", "4.9e-324", "2.4e-324", "2.5e-324", "1.7976931348623157e308", "1.7976931348623159e308",
      "00000000000000000000000000000001", "0.000000000000000000000000000000000000000001e42",
      "123456789012345678901234567890", "18446744073709551615", "18446744073709551616", "-18446744073709551615",
      "-18446744073709551616", "99999999999999999999", "9223372036854775807", "9223372036854775808",
      "-9223372036854775808", "-9223372036854775809", "2", "-1", "1,5", "1;", "\xC2\xA3" "5", "1\0" "2"s, "12abc",
      "1 ", "\t\n\v\f\r1",
  };
  return texts;
}

TEST(TextFormNumbers, ReadAsTheStreamReadsThemInEveryState) {
  for (const state_case& state : stream_states()) {
    SCOPED_TRACE(state.name);
    for (const std::string& n : tricky_number_texts()) {
      // Each number text in each numeric place, the others plain, and at
      // the very end of the text too.
      const std::vector<std::string> texts = {
          n + " " + words + " 100 21 1 ", "16 " + words + " " + n + " 21 1 ", "16 " + words + " 100 " + n + " 0",
          "16 " + words + " 100 21 " + n, "16 " + words + " 100 21 " + n + " ", n, "16 " + words + " " + n,
      };
      // The variants with and without a final blank differ in the end state: a number that runs
      // into the end of the text sets eofbit, one followed by a blank does not.
      for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        expect_same_reading(text, state.apply);
      }
    }
  }
}

TEST(TextFormNumbers, WordsAndWhiteSpaceAreReadAsTheStreamReadsThem) {
  const std::string w = b58::encode("Consulting, March");
  // The null byte is not white space, so it stays inside its word and makes that word invalid. The
  // run of 5000 blanks must be left unread after the closed flag, and the word of 5000 letters
  // must be read whole.
  const std::vector<std::string> texts = {
      "",
      " ",
      "\n\t ",
      "16",
      "16 ",
      "16 " + w,
      "16 " + w + " ",
      "16 " + w + " " + w + " " + w + " " + w,
      "16\t" + w + "\n" + w + "\v" + w + "\f" + w + "\r100\t\t21\n\n1\n",
      "16 " + w + "_x " + w + " " + w + " " + w + " 1 2 1",
      "16 \xC3\xA9 2 3 4 1 2 1 rest",
      "16 2\0" "3 4 5 6 1 2 1"s,
      "16 2 3 4 5 1 2 1" + std::string(5000, ' ') + "next",
      "16 " + std::string(5000, 'z') + " 3 4 5 1 2 1",
  };
  // Some states change how words are split. A width limits the first word extracted and is then
  // reset, so with width 3 issue_date takes three characters and due_date starts with the
  // remainder. With noskipws, the blank after the id makes the first word fail.
  for (const state_case& state : stream_states()) {
    SCOPED_TRACE(state.name);
    for (const std::string& text : texts) {
      // Cut to 80 bytes because two of the texts are thousands of bytes long.
      SCOPED_TRACE(text.substr(0, 80));
      expect_same_reading(text, state.apply);
    }
  }
}

// A record written by to_stream reads back through either path alike.
TEST(TextFormNumbers, WrittenRecordsReadAsTheStreamReadsThem) {
  for (const state_case& state : stream_states()) {
    SCOPED_TRACE(state.name);
    for (const double amount : tricky_amounts()) {
      // Not every such text is a readable record: "inf" and "nan" are no numbers to operator>>,
      // and the id "*******16671" is none either. What counts is that both paths fail in the same
      // way.
      const std::string text = reference_text(record_with(16671, amount, amount / 3, true), state.apply);
      SCOPED_TRACE(text);
      expect_same_reading(text, state.apply);
    }
  }
}

// A stream that has failed, or reached its end, before the reading.
TEST(TextFormNumbers, AStreamNotGoodBeforeReadingIsLeftAsTheStreamLeavesIt) {
  const std::vector<std::ios::iostate> states = {std::ios::eofbit, std::ios::failbit, std::ios::badbit};
  for (const std::ios::iostate bits : states) {
    // A stream that is not good fails before any extraction, and eofbit alone gains failbit in the
    // process. The fields therefore keep their start values and the whole text stays unread.
    const setup apply = [bits](std::ios& s) { s.setstate(bits); };
    expect_same_reading("16 2 3 4 5 1 2 1", apply);
  }
}

// Random texts made of the pieces that number and word reading turn on.
TEST(TextFormNumbers, RandomTextsAreReadAsTheStreamReadsThem) {
  const std::vector<std::string> pieces = {
      " ", "  ", "\t", "\n", "\r\n", "\v", "\f", "+", "-", "0", "00", "1", "7", "9", "42", "16671", ".", "..", "e",
      "E", "e+", "e-", "x", "0x", "inf", "nan", "i", "n", "a", ",", "_", "\xA3", std::string(1, '\0'),
      "1e308", "1e-308", "4e-324", "17976931348623157", "18446744073709551615", "99999999999999999999999",
      std::string(40, '3'), std::string(400, '0'), "2", "3", "z", "Zz9"};
  std::mt19937_64 random(1218);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // A record has eight fields, so 0 to 9 gives texts that are cut short, complete or too long.
    const int fields = static_cast<int>(random() % 10);
    for (int f = 0; f < fields; ++f) {
      const int n = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < n; ++k) text += pieces[random() % pieces.size()];
      text += random() % 5 == 0 ? "\n" : " ";
    }
    // Dropping the last separator half of the time lets the final field run into the end of the
    // text. The emptiness check is needed because pop_back() on an empty string is undefined.
    if (!text.empty() && random() % 2 == 0) text.pop_back();
    SCOPED_TRACE(text);
    expect_same_reading(text, [](std::ios&) {});
    // The EXPECTs in the helper do not leave this loop, so it stops itself at the first text that
    // differs.
    if (::testing::Test::HasFailure()) break;
  }
}

// The stream's conversions round in the floating-point rounding mode of the
// moment; so must the text form.
TEST(TextFormNumbers, OtherRoundingModesWriteAndReadAsTheStreamDoes) {
  // None of the fractions here is exactly a double, so the mode decides which neighbour is read:
  // 1.0000000000000001 gives 1 downward and the next double above 1 upward. The subnormal text is
  // slightly below the smallest one and becomes 0 or that value.
  const std::vector<std::string> texts = {"16 2 3 4 5 0.1 2.675 1", "16 2 3 4 5 1.0000000000000001 -0.3 0",
                                          "16 2 3 4 5 4.9406564584124654e-324 1e23 1"};
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    SCOPED_TRACE(mode);
    const int saved = std::fegetround();
    ASSERT_EQ(std::fesetround(mode), 0);
    // Results are collected under the changed mode and compared only after it is restored. Nothing
    // between the two may return early, or the mode would leak into later tests; this is why no
    // ASSERT stands there.
    std::vector<std::string> written, expected;
    for (const double amount : tricky_amounts()) {
      // The division rounds in the current mode too, which does no harm because both writers get
      // the same record.
      const invoice r = record_with(16671, amount, amount / 7, false);
      written.push_back(written_text(r, [](std::ios&) {}));
      expected.push_back(reference_text(r, [](std::ios&) {}));
    }
    std::vector<reading> got, want;
    for (const std::string& text : texts) {
      got.push_back(by_from_stream(text, [](std::ios&) {}));
      want.push_back(by_operators(text, [](std::ios&) {}));
    }
    std::fesetround(saved);
    EXPECT_EQ(written, expected);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Only the amounts are compared, as they are the only fields whose reading involves
      // rounding.
      EXPECT_EQ(got[i].subtotal_bits, want[i].subtotal_bits) << texts[i];
      EXPECT_EQ(got[i].total_vat_bits, want[i].total_vat_bits) << texts[i];
    }
  }
}

}  // namespace
}  // namespace qalo::bz
