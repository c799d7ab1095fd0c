/*
 * Turns a profile value as typed into the form the profile keeps, or into a refusal that quotes
 * the typed text. Where a value has a form, it is tested against fixed lengths, character classes
 * or the two constant tables, and `normalised` is assigned only once nothing is left to refuse, so
 * a refused value leaves the caller's string as it was. The checks share no changing state and may
 * be called in any order.
 */
#include "qalo-invoice/seller/profile_checks.h"

#include <algorithm>
#include <cstdint>

#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/input/plain_text.h"

namespace qalo::invoice_tool {
namespace {

// ISO 3166-1 alpha-2, the officially assigned codes.
constexpr std::string_view countries =
    "AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ "
    "BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ BR BS BT BV BW BY BZ "
    "CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CW CX CY CZ "
    "DE DJ DK DM DO DZ "
    "EC EE EG EH ER ES ET "
    "FI FJ FK FM FO FR "
    "GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY "
    "HK HM HN HR HT HU "
    "ID IE IL IM IN IO IQ IR IS IT "
    "JE JM JO JP "
    "KE KG KH KI KM KN KP KR KW KY KZ "
    "LA LB LC LI LK LR LS LT LU LV LY "
    "MA MC MD ME MF MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ "
    "NA NC NE NF NG NI NL NO NP NR NU NZ "
    "OM "
    "PA PE PF PG PH PK PL PM PN PR PS PT PW PY "
    "QA "
    "RE RO RS RU RW "
    "SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS ST SV SX SY SZ "
    "TC TD TF TG TH TJ TK TL TM TN TO TR TT TV TW TZ "
    "UA UG UM US UY UZ "
    "VA VC VE VG VI VN VU "
    "WF WS "
    "YE YT "
    "ZA ZM ZW ";

// The IBAN registry: country and length of its IBANs.
struct iban_country {
  std::string_view code;
  std::size_t length;
};
// Kept apart from `countries`: XK has IBANs here but is no assigned country code, so check_iban()
// looks only in this table while check_country() refuses XK.
constexpr iban_country iban_countries[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22},
    {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24},
    {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18},
    {"FK", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27},
    {"GT", 28}, {"HN", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26},
    {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20},
    {"LU", 20}, {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MN", 20},
    {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23}, {"PK", 24},
    {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24},
    {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"SO", 23}, {"ST", 25},
    {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20},
    {"YE", 30},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True for an empty text as well, so callers must test the length too.
bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

// The value without blanks (and, where asked, dashes), upper-cased.
std::string squeezed(std::string_view value, bool drop_dashes) {
  std::string out;
  for (char c : value) {
    if (c == ' ' || (drop_dashes && c == '-')) continue;
    out += upper(c);
  }
  return out;
}

bool is_country(std::string_view code) {
  if (code.size() != 2 || !is_upper(code[0]) || !is_upper(code[1])) return false;
  // Every code takes three characters with its blank, also the last on each source line, so
  // stepping by 3 meets only code starts: index 48 is BA, and a pair lying across two codes is
  // never compared.
  for (std::size_t i = 0; i + 2 <= countries.size(); i += 3) {
    if (countries.substr(i, 2) == code) return true;
  }
  return false;
}

}  // namespace

std::string check_plain_text(std::string_view value) { return plain_text_problem(value, max_value_characters); }

std::string check_country(std::string_view value, std::string& normalised) {
  std::string code = squeezed(value, false);
  // The typed length is tested, not the squeezed one: "G B" squeezes to GB but is refused.
  if (value.size() != 2 || !is_country(code)) return quoted_value(value) + " is not an ISO 3166-1 alpha-2 country code";
  normalised = code;
  return "";
}

std::string check_sort_code(std::string_view value, std::string& normalised) {
  // Blanks and dashes may stand anywhere, so "1-23456" is kept as 12-34-56.
  std::string digits = squeezed(value, true);
  if (digits.size() != 6 || !all_digits(digits)) return quoted_value(value) + " is not a sort code of 6 digits";
  normalised = digits.substr(0, 2) + "-" + digits.substr(2, 2) + "-" + digits.substr(4, 2);
  return "";
}

std::string check_account_number(std::string_view value, std::string& normalised) {
  // No squeezing here: "1234 5678" has 9 characters and is refused.
  if (value.size() != 8 || !all_digits(value)) return quoted_value(value) + " is not an account number of 8 digits";
  normalised = std::string(value);
  return "";
}

std::string check_iban(std::string_view value, std::string& normalised) {
  std::string iban = squeezed(value, false);
  std::string reason = quoted_value(value) + " is not an IBAN: ";
  // Dashes were not dropped, so they are refused here. After this loop only digits and A to Z are
  // left, which the mod-97 loop relies on.
  for (char c : iban) {
    if (!is_digit(c) && !is_upper(c)) return reason + "it may hold only letters, digits and blanks";
  }
  // The size test comes first: it keeps the four index reads in range for a short or empty value.
  if (iban.size() < 4 || !is_upper(iban[0]) || !is_upper(iban[1]) || !is_digit(iban[2]) || !is_digit(iban[3])) {
    return reason + "it must start with a country code and two check digits";
  }
  const iban_country* country = nullptr;
  for (const auto& c : iban_countries) {
    if (c.code == std::string_view(iban).substr(0, 2)) country = &c;
  }
  if (country == nullptr) return reason + iban.substr(0, 2) + " has no IBANs";
  if (iban.size() != country->length) {
    return reason + "an IBAN of " + iban.substr(0, 2) + " has " + std::to_string(country->length) + " characters";
  }
  // Mod 97 of the number formed by moving the first four characters to the
  // end and writing letters as 10..35, digit by digit.
  std::string rearranged = iban.substr(4) + iban.substr(0, 4);
  // Taking the remainder at each step keeps the number small, where the whole one has too many
  // digits for an integer type. A letter counts as two digits, hence times 100 below. For
  // GB82WEST12345698765432 the text now starts with WEST (32 14 28 29), and the remainder goes 32,
  // 13, 67, 36.
  unsigned remainder = 0;
  for (char c : rearranged) {
    if (is_digit(c)) {
      remainder = (remainder * 10 + static_cast<unsigned>(c - '0')) % 97;
    } else {
      remainder = (remainder * 100 + static_cast<unsigned>(c - 'A' + 10)) % 97;
    }
  }
  // GB83 in place of GB82 makes the number one greater, since the moved check digits stand last,
  // so the remainder is 2 and the IBAN is refused.
  if (remainder != 1) return reason + "its check digits are wrong";
  normalised = iban;
  return "";
}

std::string iban_groups(std::string_view compact) {
  std::string out;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += ' ';
    out += compact[i];
  }
  return out;
}

std::string check_bic(std::string_view value, std::string& normalised) {
  std::string bic = squeezed(value, false);
  // Squeezing serves only to upper-case here: a value with a blank differs in length from its
  // squeezed form and is refused.
  bool ok = value.size() == bic.size() && (bic.size() == 8 || bic.size() == 11);
  for (std::size_t i = 0; ok && i < bic.size(); ++i) {
    ok = i < 4 ? is_upper(bic[i]) : i < 6 ? true : is_upper(bic[i]) || is_digit(bic[i]);
  }
  // `ok` goes first: it promises 8 or 11 characters, and substr(4, 2) throws on a text shorter
  // than 4.
  if (!ok || !is_country(bic.substr(4, 2))) {
    return quoted_value(value) + " is not a BIC (4 letters, a country code, 2 letters or digits, optionally 3 more)";
  }
  normalised = bic;
  return "";
}

std::string check_uk_vat_number(std::string_view value, std::string& normalised) {
  std::string vat = squeezed(value, false);
  std::string_view v = vat;
  // The lengths include the prefix: 11 is GB and 9 digits, 14 is GB and 12, 7 is GBGD or GBHA and
  // 3.
  bool ok = v.size() > 2 && v.substr(0, 2) == "GB" &&
            ((all_digits(v.substr(2)) && (v.size() == 11 || v.size() == 14)) ||
             ((v.substr(2, 2) == "GD" || v.substr(2, 2) == "HA") && v.size() == 7 && all_digits(v.substr(4))));
  if (!ok) {
    return quoted_value(value) + " is not a UK VAT number (GB and 9 or 12 digits, or GBGD or GBHA and 3 digits)";
  }
  normalised = vat;
  return "";
}

std::string check_email(std::string_view value, std::string& normalised) {
  std::size_t at = value.find('@');
  bool ok = at != std::string_view::npos && at > 0 && value.find('@', at + 1) == std::string_view::npos &&
            value.find(' ') == std::string_view::npos;
  if (ok) {
    std::string_view domain = value.substr(at + 1);
    // The search for a dot comes first because front() and back() need a domain that is not empty,
    // which "a@" does not give.
    ok = domain.find('.') != std::string_view::npos && domain.front() != '.' && domain.back() != '.' &&
         domain.find("..") == std::string_view::npos;
  }
  if (!ok) return quoted_value(value) + " is not an email address";
  normalised = std::string(value);
  return "";
}

std::string check_books_account(std::string_view value, std::string& normalised) {
  const std::string refusal = quoted_value(value) +
                              " is not an account name (parts separated by ':', none empty, no two blanks in a "
                              "row, no tab or ';')";
  std::size_t start = 0;
  while (true) {
    // Without a further ':' find() gives npos, and min() turns that into the end of the value, so
    // the last part is tested like the others.
    const std::size_t end = std::min(value.find(':', start), value.size());
    const std::string_view part = value.substr(start, end - start);
    if (part.empty() || part.front() == ' ' || part.back() == ' ' || part.find("  ") != std::string_view::npos ||
        part.find_first_of("\t;") != std::string_view::npos) {
      return refusal;
    }
    if (end == value.size()) break;
    // After a closing ':' start equals the size, so "Assets:" yields one more, empty part and is
    // refused; an empty value fails likewise on its first part.
    start = end + 1;
  }
  normalised = std::string(value);
  return "";
}

}  // namespace qalo::invoice_tool
