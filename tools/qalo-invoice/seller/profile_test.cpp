/*
 * Exercises the seller profile from single values up to files on disk: setting and normalising a
 * value, writing the whole profile as text and reading it back, naming what is missing, and
 * replacing the file when the write succeeds or fails. The value tests go through
 * set_profile_value(), so they see the check functions' reasons with the key put in front.
 * full_profile() and same() serve both the text and the file tests. Refusals are compared as whole
 * strings, so rewording a message means changing the rows here.
 */
#include "qalo-invoice/seller/profile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "qalo-invoice/seller/profile_checks.h"
#include "qalo-invoice/seller/profile_dates.h"
#include "tool_runner.h"

namespace qalo::invoice_tool {
namespace {

// One row of the table below. `error` alone decides which outcome is expected: an empty one means
// accepted, so `kept` may be empty too, as in the row that clears sort_code with "".
struct value_case {
  const char* key;
  const char* value;
  const char* kept;   // the normalised value, when accepted
  const char* error;  // the whole refusal, when refused
};

TEST(SetProfileValue, ChecksAndNormalisesValuesWithAForm) {
  const value_case cases[] = {
      {"country", "GB", "GB", ""},
      {"country", "de", "DE", ""},
      {"country", "XK", "", "country: 'XK' is not an ISO 3166-1 alpha-2 country code"},
      {"country", "UK", "", "country: 'UK' is not an ISO 3166-1 alpha-2 country code"},
      {"country", "GBR", "", "country: 'GBR' is not an ISO 3166-1 alpha-2 country code"},
      {"country", "", "", "country: must not be empty"},
      {"buyer_country", "ie", "IE", ""},
      {"buyer_country", "EU", "", "buyer_country: 'EU' is not an ISO 3166-1 alpha-2 country code"},
      {"sort_code", "12-34-56", "12-34-56", ""},
      {"sort_code", "123456", "12-34-56", ""},
      {"sort_code", "12 34 56", "12-34-56", ""},
      {"sort_code", "12345", "", "sort_code: '12345' is not a sort code of 6 digits"},
      {"sort_code", "1234567", "", "sort_code: '1234567' is not a sort code of 6 digits"},
      {"sort_code", "12-34-5a", "", "sort_code: '12-34-5a' is not a sort code of 6 digits"},
      {"sort_code", "", "", ""},
      {"account_number", "12345678", "12345678", ""},
      {"account_number", "1234567", "", "account_number: '1234567' is not an account number of 8 digits"},
      {"account_number", "1234567x", "", "account_number: '1234567x' is not an account number of 8 digits"},
      {"iban", "GB82 WEST 1234 5698 7654 32", "GB82WEST12345698765432", ""},
      {"iban", "gb82west12345698765432", "GB82WEST12345698765432", ""},
      {"iban", "DE89370400440532013000", "DE89370400440532013000", ""},
      {"iban", "NO9386011117947", "NO9386011117947", ""},
      {"iban", "GB83 WEST 1234 5698 7654 32", "", "iban: 'GB83 WEST 1234 5698 7654 32' is not an IBAN: its check digits are wrong"},
      {"iban", "GB82WEST1234569876543", "", "iban: 'GB82WEST1234569876543' is not an IBAN: an IBAN of GB has 22 characters"},
      {"iban", "US82WEST12345698765432", "", "iban: 'US82WEST12345698765432' is not an IBAN: US has no IBANs"},
      {"iban", "GB82-WEST", "", "iban: 'GB82-WEST' is not an IBAN: it may hold only letters, digits and blanks"},
      {"iban", "82GB", "", "iban: '82GB' is not an IBAN: it must start with a country code and two check digits"},
      {"bic", "NWBKGB2L", "NWBKGB2L", ""},
      {"bic", "deutdeff500", "DEUTDEFF500", ""},
      {"bic", "NWBKGB2", "", "bic: 'NWBKGB2' is not a BIC (4 letters, a country code, 2 letters or digits, optionally 3 more)"},
      {"bic", "NWBKZZ2L", "", "bic: 'NWBKZZ2L' is not a BIC (4 letters, a country code, 2 letters or digits, optionally 3 more)"},
      {"bic", "NW1KGB2L", "", "bic: 'NW1KGB2L' is not a BIC (4 letters, a country code, 2 letters or digits, optionally 3 more)"},
      {"vat_number", "GB123456789", "GB123456789", ""},
      {"vat_number", "GB 123 4567 89", "GB123456789", ""},
      {"vat_number", "gb123456789012", "GB123456789012", ""},
      {"vat_number", "GBGD001", "GBGD001", ""},
      {"vat_number", "GBHA599", "GBHA599", ""},
      {"vat_number", "GB12345678", "", "vat_number: 'GB12345678' is not a UK VAT number (GB and 9 or 12 digits, or GBGD or GBHA and 3 digits)"},
      {"vat_number", "GB1234567890", "", "vat_number: 'GB1234567890' is not a UK VAT number (GB and 9 or 12 digits, or GBGD or GBHA and 3 digits)"},
      {"vat_number", "DE123456789", "", "vat_number: 'DE123456789' is not a UK VAT number (GB and 9 or 12 digits, or GBGD or GBHA and 3 digits)"},
      {"vat_number", "GBGD0012", "", "vat_number: 'GBGD0012' is not a UK VAT number (GB and 9 or 12 digits, or GBGD or GBHA and 3 digits)"},
      {"email", "accounts@example.co.uk", "accounts@example.co.uk", ""},
      {"email", "accounts@example", "", "email: 'accounts@example' is not an email address"},
      {"email", "a@b@example.com", "", "email: 'a@b@example.com' is not an email address"},
      {"email", "@example.com", "", "email: '@example.com' is not an email address"},
      {"email", "a b@example.com", "", "email: 'a b@example.com' is not an email address"},
      {"email", "a@example..com", "", "email: 'a@example..com' is not an email address"},
      {"email", "a@", "", "email: 'a@' is not an email address"},
      {"einvoice_syntax", "ubl", "ubl", ""},
      {"einvoice_syntax", "none", "none", ""},
      {"einvoice_syntax", "peppol", "peppol", ""},
      {"peppol_scheme", "0088", "0088", ""},
      {"peppol_scheme", "1234", "", "peppol_scheme: '1234' is not on the Peppol list of electronic address schemes (e.g. 0088 a GLN, 9932 a UK VAT number)"},
      {"peppol_id", " 5060012349998 ", "5060012349998", ""},
      {"peppol_id", "5060 012349998", "", "peppol_id: '5060 012349998' holds a blank"},
      {"einvoice_syntax", "UBL", "", "einvoice_syntax: 'UBL' is not one of cii, ubl, peppol, none"},
      {"einvoice_syntax", "ubk", "", "einvoice_syntax: 'ubk' is not one of cii, ubl, peppol, none; did you mean 'ubl'?"},
      {"payment_days", "30", "30", ""},
      {"payment_days", "007", "7", ""},
      {"payment_days", "0", "0", ""},
      {"payment_days", "365", "365", ""},
      {"payment_days", "", "", ""},
      {"payment_days", "366", "", "payment_days: '366' is not a whole number of days from 0 to 365"},
      {"payment_days", "+30", "", "payment_days: '+30' is not a whole number of days from 0 to 365"},
      {"date_format", "uk", "uk", ""},
      {"date_format", "long", "long", ""},
      {"date_format", "iso", "iso", ""},
      {"date_format", "", "", "date_format: must not be empty"},
      {"date_format", "UK", "", "date_format: 'UK' is not one of iso, uk, long"},
      {"trading_name", "  Acme Ltd  ", "Acme Ltd", ""},
      {"trading_name", "Acme\tLtd", "", "trading_name: holds the control byte 0x09"},
      {"trading_name", "Acme\xC2\x85", "", "trading_name: holds the control character U+0085"},
      {"trading_name", "Acme\xE2\x80\xA8Ltd", "", "trading_name: holds the control character U+2028"},
      {"trading_name", "Acme\xC3", "", "trading_name: is not valid UTF-8"},
      {"trading_name", "\xC0\xAF", "", "trading_name: is not valid UTF-8"},
      {"trading_name", "\xED\xA0\x80", "", "trading_name: is not valid UTF-8"},
      {"trading_name", "Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC", "Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC", ""},
      {"colour", "blue", "", "colour: unknown key"},
      {"trading_nme", "X", "", "trading_nme: unknown key; did you mean 'trading_name'?"},
      {"sortcode", "12-34-56", "", "sortcode: unknown key; did you mean 'sort_code'?"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure, as all rows fail at the same source lines. The std::string is
    // needed because two char pointers cannot be added.
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    seller_profile profile;
    // A value from before, so that the sort_code rows can tell clearing from leaving alone: ""
    // must empty it, while the refused "12345" must leave 99-99-99.
    profile.sort_code = "99-99-99";
    // Read before the call, since some keys start with a default: a refused country must still be
    // GB afterwards. An unknown key reads as empty both times.
    std::string before = profile_value(profile, c.key);
    EXPECT_EQ(set_profile_value(profile, c.key, c.value), c.error);
    // *c.error is the first character of the message, so it is false just for the empty message of
    // an accepted row.
    EXPECT_EQ(profile_value(profile, c.key), *c.error ? before : std::string(c.kept));
  }
}

TEST(SetProfileValue, LengthLimitCountsCharactersNotBytes) {
  seller_profile profile;
  std::string cjk;
  for (int i = 0; i < 200; ++i) cjk += "\xE6\x9D\xB1";  // 600 bytes, 200 characters
  EXPECT_EQ(set_profile_value(profile, "trading_name", cjk), "");
  // One ASCII character more makes 201, the first count refused; the 600 bytes before it passed,
  // so bytes are not what is counted.
  EXPECT_EQ(set_profile_value(profile, "trading_name", cjk + "x"), "trading_name: is longer than 200 characters");
  EXPECT_EQ(profile.trading_name, cjk);
}

// 22 characters end in a group of two, 16 in a full group with no blank after it, and an empty
// text gives no group at all.
TEST(IbanGroups, FoursFromTheLeft) {
  EXPECT_EQ(iban_groups("GB82WEST12345698765432"), "GB82 WEST 1234 5698 7654 32");
  EXPECT_EQ(iban_groups("BE68539007547034"), "BE68 5390 0754 7034");
  EXPECT_EQ(iban_groups(""), "");
}

// The values are in normalised form already, because the text and file tests compare them with
// what parse_profile() makes of them: a sort code without dashes here would come back different.
// address_line2 and address_line3 stay empty between filled lines.
seller_profile full_profile() {
  seller_profile p;
  p.trading_name = "Fenwick & Hale";
  p.legal_name = "Fenwick & Hale Ltd";
  p.address_line1 = "14 Mill Lane";
  p.address_line4 = "Leeds";
  p.postcode = "LS1 4AB";
  p.vat_number = "GB123456789";
  p.company_number = "01234567";
  p.email = "accounts@fenwick.example";
  p.phone = "+44 113 496 0000";
  p.account_name = "Fenwick & Hale Ltd";
  p.bank_name = "Northern Bank";
  p.sort_code = "12-34-56";
  p.account_number = "12345678";
  p.iban = "GB82WEST12345698765432";
  p.bic = "NWBKGB2L";
  // The '=' and '#' inside the value test that only the first '=' of a line splits it and that '#'
  // starts a comment only at the head of a line.
  p.payment_terms = "Payment due by <due date> = 30 days # net";
  p.einvoice_syntax = "ubl";
  p.buyer_country = "IE";
  p.payment_days = "30";
  p.date_format = "long";
  return p;
}

// Compares through profile_keys(), so a key added there is covered without a change here, while a
// member left out of that list would go unnoticed.
bool same(const seller_profile& a, const seller_profile& b) {
  for (auto key : profile_keys()) {
    if (profile_value(a, key) != profile_value(b, key)) return false;
  }
  return true;
}

TEST(FormatProfile, ReadsBackUnchanged) {
  for (const seller_profile& p : {seller_profile(), full_profile()}) {
    seller_profile back;
    // Must be overwritten: the default profile's text holds an empty trading_name, and reading it
    // has to clear the old name rather than skip the key.
    back.trading_name = "left over";
    ASSERT_EQ(parse_profile(format_profile(p), "profile", back), "");
    EXPECT_TRUE(same(p, back)) << format_profile(p);
  }
}

TEST(FormatProfile, DefaultsAndLayout) {
  const std::string text = format_profile(seller_profile());
  // Cuts just before the first key's line, so the heading and that key's comment are compared in
  // full. Were the key absent, find() would give npos and the whole text would be compared, which
  // fails.
  EXPECT_EQ(text.substr(0, text.find("\ntrading_name")),
            "# Seller profile of this invoice home: who issues its invoices and how\n"
            "# they are paid. One 'key = value' per line; an empty value means not\n"
            "# given. Values are one line of at most 200 characters. Change a value\n"
            "# with: qalo-invoice profile set KEY VALUE\n"
            "\n"
            "# Name the business trades under; printed at the top.");
  // The newline in front ties the match to a line start; without it "country = GB" would also be
  // found inside the buyer_country line.
  EXPECT_NE(text.find("\ncountry = GB\n"), std::string::npos);
  EXPECT_NE(text.find("\npayment_terms = Payment due by <due date>\n"), std::string::npos);
  EXPECT_NE(text.find("\neinvoice_syntax = cii\n"), std::string::npos);
  EXPECT_NE(text.find("\npayment_days =\n"), std::string::npos);
  EXPECT_NE(text.find("\ndate_format = iso\n"), std::string::npos);
  EXPECT_NE(text.find("\nbuyer_country = GB\n"), std::string::npos);
  EXPECT_NE(text.find("\nvat_number =\n"), std::string::npos);
  // Every key once, in file order.
  std::size_t at = 0;
  for (auto key : profile_keys()) {
    // Searching on from `at` makes the order count: a key standing only before its predecessor is
    // not found. The " =" ends the name, so one key cannot match as the start of a longer one.
    std::size_t found = text.find("\n" + std::string(key) + " =", at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found + 1;
  }
}

TEST(ParseProfile, ReadsCommentsBlanksAndSpacing) {
  seller_profile p;
  // One text for many spellings: '=' without blanks, a carriage return before the newline, blanks
  // around key and value, a line of blanks only, an indented comment, and a last line without a
  // newline. The values come out normalised, as from set_profile_value().
  ASSERT_EQ(parse_profile("# who we are\n\n   \ntrading_name=Acme\r\n  vat_number   =  GB 123456789 \n"
                          "  # indented comment\nsort_code = 123456\ncountry = ie",
                          "profile", p),
            "");
  EXPECT_EQ(p.trading_name, "Acme");
  EXPECT_EQ(p.vat_number, "GB123456789");
  EXPECT_EQ(p.sort_code, "12-34-56");
  EXPECT_EQ(p.country, "IE");
  EXPECT_EQ(p.payment_terms, "Payment due by <due date>");
}

TEST(ParseProfile, RefusesWithFileAndLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"trading_name = A\ncolour = blue\n", "home/profile:2: unknown key 'colour'"},
      {"vat_numbr = GB123456789\n", "home/profile:1: unknown key 'vat_numbr'; did you mean 'vat_number'?"},
      {"# x\nvat_number = GB123456789\n\nvat_number = GB123456789\n",
       "home/profile:4: 'vat_number' is already set on line 2"},
      {"trading_name Acme\n", "home/profile:1: expected 'key = value'"},
      {"= Acme\n", "home/profile:1: expected 'key = value'"},
      {"Trading_Name = Acme\n", "home/profile:1: expected 'key = value'"},
      {"\n\nsort_code = 12345\n", "home/profile:3: sort_code: '12345' is not a sort code of 6 digits"},
      {"country =\n", "home/profile:1: country: must not be empty"},
  };
  for (const auto& [text, error] : cases) {
    seller_profile p;
    p.trading_name = "kept";
    EXPECT_EQ(parse_profile(text, "home/profile", p), error);
    EXPECT_EQ(p.trading_name, "kept") << "a refused file changes nothing";
  }
}

// Some editors start a file with a byte-order mark; it is no part of the
// first key. Anywhere else it is refused as before.
TEST(ParseProfile, AByteOrderMarkAtTheStartIsDropped) {
  const std::string bom = "\xEF\xBB\xBF";
  // Once with the mark in front of a key and once in front of '#', since either line would be
  // misread with the three bytes still there.
  for (const char* first : {"trading_name = Acme\n", "# heading\ntrading_name = Acme\n"}) {
    seller_profile p;
    EXPECT_EQ(parse_profile(bom + first + "vat_number = GB123456789\n", "profile", p), "") << first;
    EXPECT_EQ(p.trading_name, "Acme");
    EXPECT_EQ(p.vat_number, "GB123456789");
  }
  seller_profile p;
  // On the second line the mark is part of the text before '=', which then is no key, so the line
  // is refused for its shape.
  EXPECT_EQ(parse_profile("trading_name = Acme\n" + bom + "vat_number = GB123456789\n", "profile", p),
            "profile:2: expected 'key = value'");
  // Read from the file as the tool reads it.
  testing::temp_dir dir;
  const std::string path = dir.path() + "/profile";
  testing::write_file(path, bom + format_profile(seller_profile{}));
  result<seller_profile> read = read_profile(path);
  ASSERT_EQ(read.error(), "");
  EXPECT_EQ(read.value().trading_name, "");
  EXPECT_EQ(read.value().country, "GB");
}

TEST(MissingToIssue, NamesWhatIsMissingAndTheCommand) {
  seller_profile p;
  std::vector<std::string> expected = {
      "the seller profile has no trading name: set it with 'qalo-invoice profile set trading_name VALUE'",
      "the seller profile has no address: set it with 'qalo-invoice profile set address_line1 VALUE'",
      "the seller profile has no VAT number: set it with 'qalo-invoice profile set vat_number VALUE'",
  };
  EXPECT_EQ(missing_to_issue(p), expected);
  p.address_line3 = "Leeds";  // any one address line will do
  p.trading_name = "Acme";
  EXPECT_EQ(missing_to_issue(p), std::vector<std::string>{expected[2]});
  EXPECT_TRUE(missing_to_issue(full_profile()).empty());
}

// A fresh directory for the file tests.
class ProfileFile : public ::testing::Test {
 protected:
  // Gives back write permission in case a test ended while the directory was read-only; it runs
  // before dir_ is destroyed.
  void TearDown() override { ::chmod(dir_.path().c_str(), 0755); }
  // The names in the directory, used to see that no temporary file stayed behind. readdir()
  // promises no order, hence the sort, and its "." and ".." entries are left out.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir_.path().c_str());
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string slurp(const std::string& path) const { return testing::read_file(path).value_or("<missing>"); }
  testing::temp_dir dir_;
};

TEST_F(ProfileFile, WriteReplacesTheWholeFileAndLeavesNoTemporary) {
  const std::string path = dir_.path() + "/profile";
  // A write over the old bytes without cutting the file would leave a tail of '#', which the byte
  // comparison below shows but a parse could take for a comment.
  testing::write_file(path, std::string(5000, '#') + "\n");  // longer than the new file
  ASSERT_EQ(write_profile(path, full_profile()), "");
  EXPECT_EQ(slurp(path), format_profile(full_profile()));
  EXPECT_EQ(entries(), std::vector<std::string>{"profile"});
  result<seller_profile> back = read_profile(path);
  ASSERT_EQ(back.error(), "");
  EXPECT_TRUE(same(back.value(), full_profile()));
}

TEST_F(ProfileFile, FailedWriteKeepsTheOldFile) {
  const std::string path = dir_.path() + "/profile";
  ASSERT_EQ(write_profile(path, seller_profile()), "");
  const std::string old = slurp(path);
  // Root is not held back by permission bits, so the write would succeed and the case is left out.
  if (::geteuid() != 0) {
    // No temporary can be made in a read-only directory.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
    EXPECT_EQ(write_profile(path, full_profile()), path + ": Permission denied");
    ::chmod(dir_.path().c_str(), 0755);
    EXPECT_EQ(slurp(path), old);
  }
  // A directory in the way: the rename fails after the temporary was written.
  const std::string blocked = dir_.path() + "/blocked";
  ASSERT_EQ(::mkdir(blocked.c_str(), 0755), 0);
  // The error again names the target, and here there is a temporary to clean up, which the listing
  // below would show if it stayed.
  EXPECT_EQ(write_profile(blocked, full_profile()), blocked + ": Is a directory");
  EXPECT_EQ(entries(), (std::vector<std::string>{"blocked", "profile"}));
  EXPECT_EQ(slurp(path), old);
}

TEST_F(ProfileFile, ReadNamesTheFileAndLine) {
  const std::string path = dir_.path() + "/profile";
  EXPECT_EQ(read_profile(path).error(), path + ": No such file or directory");
  testing::write_file(path, "trading_name = A\niban = GB00\n");
  // GB00 has a country code and two digits, so it gets past the start test and is refused for its
  // length of 4, before the check digits are worked out.
  EXPECT_EQ(read_profile(path).error(),
            path + ":2: iban: 'GB00' is not an IBAN: an IBAN of GB has 22 characters");
}

// The page's forms of a date; what is no calendar date stays as it is.
TEST(ShownDate, EachFormAndFreeText) {
  // 2026-02-30 has the right shape but is no calendar day, so "long" shows it unchanged; "30 days"
  // and "" have no year, month and day to cut out and must be turned back before that.
  const struct {
    const char* format;
    const char* date;
    const char* shown;
  } cases[] = {
      {"iso", "2026-12-18", "2026-12-18"},      {"uk", "2026-12-18", "18/12/2026"},
      {"long", "2026-12-18", "18 December 2026"}, {"long", "2027-03-01", "1 March 2027"},
      {"uk", "2027-03-01", "01/03/2027"},       {"long", "2026-01-31", "31 January 2026"},
      {"long", "2026-02-30", "2026-02-30"},     {"uk", "30 days", "30 days"},
      {"long", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_date(c.format, c.date), c.shown) << c.format << " " << c.date;
}

}  // namespace
}  // namespace qalo::invoice_tool
