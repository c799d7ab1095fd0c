/*
 * Reads, checks and writes the clients of an invoice home, kept as text sections of one client
 * each. One table ties each field's name and help to its member and its check, and parsing, single
 * changes, help and writing all go through it. A value read from the file and one set alone both
 * pass through set_client_value, so the same checks hold for both. Writing builds the whole text
 * from the book, so only what the entries hold gets into the file.
 */
#include "qalo-invoice/home/clients.h"

#include <map>

#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/suggest.h"
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/input/einvoice_syntax.h"
#include "qalo-invoice/input/date_forms.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/seller/profile_checks.h"
#include "qalo-invoice/seller/setting_lines.h"

namespace qalo::invoice_tool {
namespace {

constexpr std::size_t max_key_characters = 40;

// Plain ASCII ranges, so neither the locale nor a byte above 0x7f can make a character count as a
// letter or digit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }


// A client may be abroad: a number of the United Kingdom is checked as the
// seller's is, any other by its form only, a country prefix and 2 to 12
// letters or digits.
std::string check_vat_number(std::string_view value, std::string& normalised) {
  // Blanks go and letters are raised before the prefix is looked at, so "gb 12" is also taken as a
  // United Kingdom number. "de 123 456 789" becomes "DE123456789", 11 characters within the 4 to
  // 14 allowed, and is kept in that form.
  std::string vat;
  for (char c : value) {
    if (c != ' ') vat += upper(c);
  }
  if (vat.compare(0, 2, "GB") == 0) return check_uk_vat_number(value, normalised);
  bool ok = vat.size() >= 4 && vat.size() <= 14 && is_letter(vat[0]) && is_letter(vat[1]);
  for (std::size_t i = 2; ok && i < vat.size(); ++i) ok = is_letter(vat[i]) || is_digit(vat[i]);
  if (!ok) return quoted_value(value) + " is not a VAT number (a country prefix and 2 to 12 letters or digits)";
  normalised = vat;
  return "";
}

std::string check_peppol(std::string_view value, std::string& normalised) {
  std::size_t colon = value.find(':');
  // Without a colon, find gives npos, which is not 4, so ok is false and neither loop runs; the
  // second would otherwise start from npos + 1, which wraps to 0.
  bool ok = colon == 4 && colon + 1 < value.size();
  for (std::size_t i = 0; ok && i < colon; ++i) ok = is_digit(value[i]);
  for (std::size_t i = colon + 1; ok && i < value.size(); ++i) ok = value[i] != ' ' && value[i] != '\t';
  if (!ok) return quoted_value(value) + " is not an electronic address SCHEME:ID (4 digits, ':', an ID without blanks)";
  normalised = std::string(value);
  return "";
}

std::string check_syntax(std::string_view value, std::string& normalised) {
  if (!parse_einvoice_syntax(value)) {
    std::string names;
    for (std::string_view name : choice_words(einvoice_choices)) names += (names.empty() ? "" : ", ") + std::string(name);
    return quoted_value(value) + " is not one of " + names;
  }
  normalised = std::string(value);
  return "";
}

// The help of the client's e-invoices, its choices broken before the last.
const std::string syntax_help = [] {
  std::string help = "the client's e-invoices: " + spelled_choices(einvoice_choices);
  // The text always holds a blank, from its fixed opening words, so rfind cannot give npos here.
  help[help.rfind(' ')] = '\n';
  return help + " (default: the profile's)";
}();

// The pointer to member lets one loop or lookup read and set any field of any client, without a
// branch for each.
struct client_field {
  client_field_text text;
  std::string client_entry::*member;
  setting_check check;  // null: free text
};

// The order here is the order of the help and of the lines format_client writes. addr2 and addr3
// have empty help because addr1's speaks for all three. syntax_help must stay defined above, as
// objects of one file are initialised in order.
const client_field fields[] = {
    {{"name", "N", "the client's name, as invoices show it\n(required)"}, &client_entry::name, nullptr},
    {{"addr1", "LINE", "an address line, up to 3"}, &client_entry::addr1, nullptr},
    {{"addr2", "", ""}, &client_entry::addr2, nullptr},
    {{"addr3", "", ""}, &client_entry::addr3, nullptr},
    {{"town", "TOWN", "the client's town"}, &client_entry::town, nullptr},
    {{"postcode", "CODE", "the client's postcode"}, &client_entry::postcode, nullptr},
    {{"country", "CC", "the client's country, ISO 3166-1 alpha-2\n(default: the profile's buyer_country)"},
     &client_entry::country, check_country},
    {{"vat_number", "V", "the client's VAT number"}, &client_entry::vat_number, check_vat_number},
    {{"company_number", "C", "the client's company number"}, &client_entry::company_number, nullptr},
    {{"email", "E", "the client's email address"}, &client_entry::email, check_email},
    {{"peppol", "SCHEME:ID", "the client's electronic address, e.g.\n0088:5012345678900"}, &client_entry::peppol,
     check_peppol},
    {{"einvoice_syntax", "S", syntax_help},
     &client_entry::einvoice_syntax, check_syntax},
    {{"payment_days", "D", "days from the issue date to the due date,\n0 to 365"}, &client_entry::payment_days,
     check_payment_days},
    {{"buyer_ref", "R", "the client's reference for its invoices"}, &client_entry::buyer_ref, nullptr},
};

const client_field* find_field(std::string_view name) {
  for (const auto& f : fields) {
    if (f.text.name == name) return &f;
  }
  return nullptr;
}

// Whether the line is a section's "[KEY]", and then its key.
bool section_key(std::string_view content, std::string_view& key) {
  // The size test comes first because front() and back() need a character. "[]" passes with an
  // empty key, which check_client_key then refuses.
  if (content.size() < 2 || content.front() != '[' || content.back() != ']') return false;
  key = without_blanks(content.substr(1, content.size() - 2));
  return true;
}

}  // namespace

// The pointer leads into the clients vector, so adding or removing a client can leave it dangling.
const client_entry* client_book::find(std::string_view key) const {
  for (const client_entry& client : clients) {
    if (client.key == key) return &client;
  }
  return nullptr;
}

client_entry* client_book::find(std::string_view key) {
  // The cast back only removes the const added on this same line; the book itself is not const
  // here.
  return const_cast<client_entry*>(static_cast<const client_book&>(*this).find(key));
}

// The views point into the book's own key strings and must not outlive them or a change to the
// clients.
std::vector<std::string_view> client_book::keys() const {
  std::vector<std::string_view> keys;
  for (const client_entry& client : clients) keys.push_back(client.key);
  return keys;
}

const std::vector<std::string_view>& client_fields() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const auto& f : fields) v.push_back(f.text.name);
    return v;
  }();
  return names;
}

const std::vector<client_field_text>& client_field_texts() {
  static const std::vector<client_field_text> texts = [] {
    std::vector<client_field_text> v;
    for (const auto& f : fields) v.push_back(f.text);
    return v;
  }();
  return texts;
}

std::string check_client_key(std::string_view key) {
  // The empty test must precede key[0]. "smith-2" passes; "Smith" fails for its capital and
  // "-smith" for its first character.
  bool ok = !key.empty() && key.size() <= max_key_characters && (is_digit(key[0]) || (key[0] >= 'a' && key[0] <= 'z'));
  for (char c : key) ok = ok && (is_digit(c) || (c >= 'a' && c <= 'z') || c == '-' || c == '_');
  if (ok) return "";
  return quoted_value(key) + " is not a client key: 1 to 40 of a-z, 0-9, '-' and '_', starting with a letter or digit";
}

std::string set_client_value(client_entry& client, std::string_view field, std::string_view value) {
  const client_field* info = find_field(field);
  std::string prefix = std::string(field) + ": ";
  if (info == nullptr) return prefix + "unknown field";
  // The name is the one field that must have a value; it is recognised by its member, not by its
  // spelling.
  const bool required = info->member == &client_entry::name;
  std::string problem = checked_setting(value, required, info->check, client.*(info->member));
  return problem.empty() ? problem : prefix + problem;
}

// An unknown field and an unset one both give "", so a caller that must tell them apart has to
// check the name itself.
std::string client_value(const client_entry& client, std::string_view field) {
  const client_field* info = find_field(field);
  return info == nullptr ? std::string() : client.*(info->member);
}

result<client_book> parse_clients(std::string_view text, const std::string& file_name) {
  client_book book;
  // Kept for the whole text, as the check for missing names at the end still needs the line of
  // each section.
  std::map<std::string, std::size_t> sections;  // the line of each key's section
  std::map<std::string, std::size_t> seen;      // the line of each field of the section read
  std::string failure = read_setting_lines(text, file_name, [&](std::size_t line, std::string_view content) {
    std::string_view key;
    std::string_view value;
    // The section test comes before the split, so "[a = b]" is taken as a section with a bad key,
    // not as a setting.
    if (section_key(content, key)) {
      if (std::string bad = check_client_key(key); !bad.empty()) return bad;
      // emplace leaves an earlier entry alone, so on a duplicate it->second is the line where the
      // key was first given.
      auto [it, fresh] = sections.emplace(std::string(key), line);
      if (!fresh) return "client " + quoted_value(key) + " is already given on line " + std::to_string(it->second);
      book.clients.push_back(client_entry{});
      book.clients.back().key = std::string(key);
      // Each section starts with no fields seen, or the second client's name would be reported as
      // already set.
      seen.clear();
      return std::string();
    }
    if (!split_setting(content, key, value)) return std::string("expected '[KEY]' or 'field = value'");
    if (book.clients.empty()) return quoted_value(key) + " is outside a client: start one with '[KEY]'";
    if (find_field(key) == nullptr) return "unknown field " + quoted_value(key);
    // The field is noted before its value is checked, and a second line for it is refused even if
    // the value is the same.
    auto [it, fresh] = seen.emplace(std::string(key), line);
    if (!fresh) return quoted_value(key) + " is already set on line " + std::to_string(it->second);
    return set_client_value(book.clients.back(), key, value);
  });
  if (!failure.empty()) return failed{failure};
  // The name may stand on any line of its section, so its absence can be told only once all lines
  // are read.
  for (const client_entry& client : book.clients) {
    if (client.name.empty()) {
      return failed{file_name + ":" + std::to_string(sections[client.key]) + ": client " + quoted_value(client.key) +
                    " has no name"};
    }
  }
  return book;
}

// Empty fields are left out, so a client with only a name gives its key line and one "name = ..."
// line.
std::string format_client(const client_entry& client) {
  std::string out = "[" + client.key + "]\n";
  for (const auto& f : fields) {
    const std::string& value = client.*(f.member);
    if (!value.empty()) out += std::string(f.text.name) + " = " + value + "\n";
  }
  return out;
}

std::string format_clients(const client_book& book) {
  std::string out =
      "# Clients of this invoice home, each a '[KEY]' line and its 'field = value'\n"
      "# lines; 'qalo-invoice issue --client KEY' issues with them. Values are one\n"
      "# line of at most 200 characters. Add a client with: qalo-invoice client add\n";
  for (const client_entry& client : book.clients) out += "\n" + format_client(client);
  return out;
}

// A missing file is an empty book and no error, so a home without clients still loads; failing to
// find out whether it is missing is an error.
result<client_book> load_home_clients(const std::string& path) {
  result<bool> missing = missing_beside_directory(path);
  if (!missing.ok()) return failed{missing.error()};
  if (missing.value()) return client_book{};
  result<std::string> text = read_whole_file(path);
  if (!text.ok()) return failed{text.error()};
  return parse_clients(text.value(), path);
}

// The whole file is replaced, so the book must hold every client to be kept, not just the changed
// one.
std::string write_clients(const std::string& path, const client_book& book) {
  return replace_file(path, format_clients(book));
}

std::string unknown_client(const client_book& book, std::string_view key) {
  // When no key is near enough the question is left out, and the message only tells how to add the
  // client.
  std::string near = nearest(key, book.keys());
  std::string question = near.empty() ? "" : "did you mean " + quoted_value(near) + "?; ";
  return "unknown client " + quoted_value(key) + " (" + question + "'qalo-invoice client add " + visible_text(key) +
         "' adds one)";
}

}  // namespace qalo::invoice_tool
