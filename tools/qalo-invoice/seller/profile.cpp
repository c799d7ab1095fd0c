/*
 * Reads, checks, changes and writes the seller profile, kept as a text of 'key = value' lines. The
 * `keys` table drives most of it, tying each key to a profile member, its check and the comment
 * written above it. Loading goes from load_home_profile() through read_profile() to
 * parse_profile(), which stores each line with set_profile_value(); write_profile() goes the other
 * way through format_profile(). Functions that return a plain problem text use an empty one for
 * success.
 */
#include "qalo-invoice/seller/profile.h"

#include <map>

#include "qalo-invoice/base/address_schemes.h"
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/suggest.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/input/date_forms.h"
#include "qalo-invoice/input/einvoice_syntax.h"
#include "qalo-invoice/seller/profile_dates.h"
#include "qalo-invoice/seller/profile_checks.h"
#include "qalo-invoice/seller/setting_lines.h"

namespace qalo::invoice_tool {
namespace {

// "; did you mean 'X'?" for the one of `known` near the mistyped `word`,
// or "" when none is.
std::string near_one(std::string_view word, const std::vector<std::string_view>& known) {
  std::string near = nearest(word, known);
  return near.empty() ? near : "; did you mean " + quoted_value(near) + "?";
}

// Like the two checks below, it writes `normalised` only once the value has passed, so a refusal
// leaves the old text in place.
std::string check_syntax(std::string_view value, std::string& normalised) {
  if (!parse_einvoice_syntax(value)) {
    return quoted_value(value) + " is not one of " + listed_choices(einvoice_choices) +
           near_one(value, choice_words(einvoice_choices));
  }
  normalised = std::string(value);
  return "";
}

// An empty value passes, since the scheme may be left out; the key's own comment says which one
// then applies.
std::string check_scheme(std::string_view value, std::string& normalised) {
  if (!value.empty() && !is_address_scheme(std::string(value))) {
    return quoted_value(value) +
           " is not on the Peppol list of electronic address schemes (e.g. 0088 a GLN, 9932 a UK VAT number)";
  }
  normalised = std::string(value);
  return "";
}

// Looks for spaces and tabs only. Whether the address suits the chosen scheme is not tested here,
// as a check sees one value at a time.
std::string check_address_id(std::string_view value, std::string& normalised) {
  if (value.find_first_of(" \t") != std::string_view::npos) return quoted_value(value) + " holds a blank";
  normalised = std::string(value);
  return "";
}

// One row of the table below. The pointer to member lets the same row read or write its value in
// whichever profile is at hand, so a new setting needs a member in seller_profile and a row, and
// the functions that walk the table pick it up.
struct key_info {
  std::string_view key;
  std::string seller_profile::*member;
  setting_check check;  // null: free text
  bool required;  // may not be empty
  // Owns its text because the einvoice_syntax row puts its comment together at run time from the
  // list of choices.
  std::string comment;  // written above the key
};

// The order of the rows is the order in which profile_keys() lists the keys and format_profile()
// writes them. The table is filled when the program starts, because its rows hold strings, so it
// must not be used from the static initialisers of another source file.
const key_info keys[] = {
    {"trading_name", &seller_profile::trading_name, nullptr, false, "Name the business trades under; printed at the top."},
    {"legal_name", &seller_profile::legal_name, nullptr, false, "Registered legal name, if it differs from the trading name."},
    {"address_line1", &seller_profile::address_line1, nullptr, false, "Address, first line; the four address lines may be left empty."},
    {"address_line2", &seller_profile::address_line2, nullptr, false, "Address, second line."},
    {"address_line3", &seller_profile::address_line3, nullptr, false, "Address, third line."},
    {"address_line4", &seller_profile::address_line4, nullptr, false, "Address, fourth line."},
    {"postcode", &seller_profile::postcode, nullptr, false, "Postcode."},
    {"country", &seller_profile::country, check_country, true, "ISO 3166-1 alpha-2 code, e.g. GB."},
    {"vat_number", &seller_profile::vat_number, check_uk_vat_number, false,
     "UK VAT registration number: GB and 9 or 12 digits, or GBGD/GBHA and 3 digits."},
    {"company_number", &seller_profile::company_number, nullptr, false, "Company registration number."},
    {"email", &seller_profile::email, check_email, false, "Contact email address."},
    {"phone", &seller_profile::phone, nullptr, false, "Contact phone number."},
    {"account_name", &seller_profile::account_name, nullptr, false, "Payment: name of the account clients pay into."},
    {"bank_name", &seller_profile::bank_name, nullptr, false, "Payment: the bank holding the account."},
    {"sort_code", &seller_profile::sort_code, check_sort_code, false, "Payment: sort code, six digits, e.g. 12-34-56."},
    {"account_number", &seller_profile::account_number, check_account_number, false, "Payment: account number, eight digits."},
    {"iban", &seller_profile::iban, check_iban, false, "Payment from abroad: IBAN, checked by its check digits."},
    {"bic", &seller_profile::bic, check_bic, false, "Payment from abroad: BIC of the bank, 8 or 11 characters."},
    {"payment_days", &seller_profile::payment_days, check_payment_days, false,
     "Payment: days after the issue date the invoice is due, 0 to 365, unless the invoice or its client says."},
    {"date_format", &seller_profile::date_format, check_date_format, true,
     "How the invoice page prints dates: iso (2026-12-18), uk (18/12/2026) or long (18 December 2026)."},
    {"payment_terms", &seller_profile::payment_terms, nullptr, false,
     "Printed in the payment block; <due date> stands for the invoice's due date."},
    {"einvoice_syntax", &seller_profile::einvoice_syntax, check_syntax, true,
     "Electronic invoice written beside the PDF: " + spelled_choices(einvoice_choices) + "."},
    {"peppol_scheme", &seller_profile::peppol_scheme, check_scheme, false,
     "Peppol: scheme of the electronic address, e.g. 0088 (GLN); empty: 9932 (VAT number)."},
    {"peppol_id", &seller_profile::peppol_id, check_address_id, false,
     "Peppol: electronic address under that scheme; empty: the VAT number."},
    {"buyer_country", &seller_profile::buyer_country, check_country, true,
     "Country assumed for a client, ISO 3166-1 alpha-2."},
    {"books_receivable", &seller_profile::books_receivable, check_books_account, true,
     "Books (export): what clients owe; each client is a sub-account of it."},
    {"books_sales", &seller_profile::books_sales, check_books_account, true, "Books (export): sales, net of VAT."},
    {"books_vat", &seller_profile::books_vat, check_books_account, true, "Books (export): the VAT charged, owed to HMRC."},
    {"books_bank", &seller_profile::books_bank, check_books_account, true, "Books (export): the account payments go into."},
};

// Matches the exact key, case included. The pointer stays valid for the whole run as the table is
// static; an unknown key gives null, which callers must test before they use the row.
const key_info* find_key(std::string_view key) {
  for (const auto& k : keys) {
    if (k.key == key) return &k;
  }
  return nullptr;
}

}  // namespace


// The list is made from the table on the first call and kept, so the returned reference stays
// valid and cannot drift from the table.
const std::vector<std::string_view>& profile_keys() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const auto& k : keys) v.push_back(k.key);
    return v;
  }();
  return names;
}

// An empty view means that no list of choices is offered for the key, which is so for each key but
// einvoice_syntax.
std::string_view profile_key_choices(std::string_view key) {
  return key == "einvoice_syntax" ? einvoice_choices : std::string_view();
}

// Changes one value after its check. A problem comes back with the key in front, so a blank in
// peppol_id gives a text starting with "peppol_id: ". The key goes through visible_text() because
// it may be any text, not just a known key.
std::string set_profile_value(seller_profile& profile, std::string_view key, std::string_view value) {
  const key_info* info = find_key(key);
  std::string prefix = visible_text(key) + ": ";
  if (info == nullptr) return prefix + "unknown key" + near_one(key, profile_keys());
  // The profile's own member is handed over as the place for the accepted value, so there is no
  // separate step that stores it.
  std::string problem = checked_setting(value, info->required, info->check, profile.*(info->member));
  return problem.empty() ? problem : prefix + problem;
}

// An unknown key and an empty value both give "", so a caller that must tell them apart has to
// look in profile_keys() first.
std::string profile_value(const seller_profile& profile, std::string_view key) {
  const key_info* info = find_key(key);
  return info == nullptr ? std::string() : profile.*(info->member);
}

// Lines are read into a fresh profile that replaces the caller's only after the whole text has
// passed, so a failure leaves `profile` untouched. Keys that the text does not mention get the
// defaults of seller_profile, not the values the caller had before.
std::string parse_profile(std::string_view text, const std::string& file_name, seller_profile& profile) {
  seller_profile read;
  // Remembers the line on which each key was first set, for the message about a duplicate.
  std::map<std::string, std::size_t> seen;
  std::string failure = read_setting_lines(text, file_name, [&](std::size_t line, std::string_view content) {
    std::string_view key;
    std::string_view value;
    if (!split_setting(content, key, value)) return std::string("expected 'key = value'");
    if (find_key(key) == nullptr) return "unknown key " + quoted_value(key) + near_one(key, profile_keys());
    auto [it, fresh] = seen.emplace(std::string(key), line);
    if (!fresh) return quoted_value(key) + " is already set on line " + std::to_string(it->second);
    return set_profile_value(read, key, value);
  });
  if (!failure.empty()) return failure;
  profile = read;
  return "";
}

// The text is made from the profile and the table alone. Comments and the order of keys in a file
// read earlier are not carried over when it is written again.
std::string format_profile(const seller_profile& profile) {
  std::string out =
      "# Seller profile of this invoice home: who issues its invoices and how\n"
      "# they are paid. One 'key = value' per line; an empty value means not\n"
      "# given. Values are one line of at most 200 characters. Change a value\n"
      "# with: qalo-invoice profile set KEY VALUE\n";
  for (const auto& k : keys) {
    out += "\n# ";
    out += k.comment;
    out += '\n';
    out += k.key;
    const std::string& value = profile.*(k.member);
    // An empty value gets no blank after the equals sign, which keeps trailing spaces out of the
    // file.
    out += value.empty() ? " =" : " = ";
    out += value;
    out += '\n';
  }
  return out;
}

// Collects all that is lacking instead of stopping at the first, each with the command that sets
// it, so the user can put everything right in one go.
std::vector<std::string> missing_to_issue(const seller_profile& profile) {
  std::vector<std::string> missing;
  auto lacks = [&](const char* what, const char* key) {
    missing.push_back(std::string("the seller profile has no ") + what + ": set it with 'qalo-invoice profile set " +
                      key + " VALUE'");
  };
  if (profile.trading_name.empty()) lacks("trading name", "trading_name");
  // One filled address line is enough, whichever it is: a profile with only address_line3 passes.
  // When all four are empty, the message points to the first.
  if (profile.address_line1.empty() && profile.address_line2.empty() && profile.address_line3.empty() &&
      profile.address_line4.empty()) {
    lacks("address", "address_line1");
  }
  if (profile.vat_number.empty()) lacks("VAT number", "vat_number");
  return missing;
}

result<seller_profile> read_profile(const std::string& path) {
  result<std::string> text = read_whole_file(path);
  if (!text.ok()) return failed{text.error()};
  seller_profile profile;
  // The path doubles as the file name in the messages for lines that are refused.
  if (std::string failure = parse_profile(text.value(), path, profile); !failure.empty()) return failed{failure};
  return profile;
}

// A missing file is no error and gives a default profile. Failing to find out whether it is there
// is an error, so that trouble is not taken for a home without a profile.
result<seller_profile> load_home_profile(const std::string& path) {
  result<bool> missing = missing_beside_directory(path);
  if (!missing.ok()) return failed{missing.error()};
  if (missing.value()) return seller_profile{};
  return read_profile(path);
}

// Makes no checks of its own. Values should have passed set_profile_value() before, or
// parse_profile() may refuse the file when it is read back.
std::string write_profile(const std::string& path, const seller_profile& profile) {
  return replace_file(path, format_profile(profile));
}

}  // namespace qalo::invoice_tool
