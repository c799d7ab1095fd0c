#pragma once
#include <string>
#include <string_view>

namespace qalo::invoice_tool {

// Checks of the seller profile's values that have a form. Each takes the
// value as typed and, on success, returns "" and sets `normalised` to the
// form kept in the profile; otherwise returns a one-line reason that quotes
// the value, e.g. "'12345' is not a sort code of 6 digits".

// Any value: plain_text_problem() of at most 200 characters, so one line
// that always fits the invoice's layout rules, its SVG and XML, and a
// profile line.
constexpr std::size_t max_value_characters = 200;
std::string check_plain_text(std::string_view value);

// An ISO 3166-1 alpha-2 code among those assigned ("GB", "de" -> "DE").
std::string check_country(std::string_view value, std::string& normalised);

// Six digits, blanks and dashes anywhere allowed: "12 34 56" -> "12-34-56".
std::string check_sort_code(std::string_view value, std::string& normalised);

// Exactly eight digits.
std::string check_account_number(std::string_view value, std::string& normalised);

// An IBAN: blanks allowed, letters of any case; a country of the IBAN
// registry, that country's length, and the mod-97 check digits. Kept in the
// electronic form, "GB82WEST12345698765432".
std::string check_iban(std::string_view value, std::string& normalised);

// The IBAN in its printed form, groups of four: "GB82 WEST 1234 5698 7654 32".
std::string iban_groups(std::string_view compact);

// A BIC: four letters (bank), an assigned country code, two letters or
// digits (place), optionally three more (branch); upper-cased.
std::string check_bic(std::string_view value, std::string& normalised);

// A UK VAT registration number: "GB" and 9 or 12 digits, or "GBGD"/"GBHA"
// and 3 digits; blanks allowed and removed, letters upper-cased.
std::string check_uk_vat_number(std::string_view value, std::string& normalised);

// The shape of an email address: one '@', something before it, a domain
// with a dot between non-empty labels, and no blanks.
std::string check_email(std::string_view value, std::string& normalised);

// An account name of the books: parts separated by ':', none empty, none
// starting or ending with a blank, no two blanks in a row (which end an
// account name in a journal), no tab and no ';'.
std::string check_books_account(std::string_view value, std::string& normalised);

}  // namespace qalo::invoice_tool
