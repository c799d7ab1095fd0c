#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// One client of the home's client file (HOME/invoice/clients), kept once so
// that each invoice for it is issued with the same name and address. Every
// value is one line of plain text (see check_plain_text()), kept normalised
// (see set_client_value()); an empty value means "not given". Only `name`
// is required.
struct client_entry {
  std::string key;  // see check_client_key()
  std::string name;
  std::string addr1;
  std::string addr2;
  std::string addr3;
  std::string town;
  std::string postcode;
  std::string country;         // ISO 3166-1 alpha-2
  std::string vat_number;      // "GB123456789", "DE123456789"
  std::string company_number;
  std::string email;
  std::string peppol;          // electronic address SCHEME:ID, "0088:5012345678900"
  std::string einvoice_syntax; // "cii", "ubl", "peppol" or "none": the client's e-invoices
  std::string payment_days;    // whole days from the issue date to the due date, 0 to 365
  std::string buyer_ref;
};

// The clients of a home, in file order; keys are unique.
struct client_book {
  std::vector<client_entry> clients;

  // The client of `key`, or null.
  const client_entry* find(std::string_view key) const;
  client_entry* find(std::string_view key);
  // The keys in file order.
  std::vector<std::string_view> keys() const;
};

// The value keys of a client in file order: name, addr1, addr2, addr3,
// town, postcode, country, vat_number, company_number, email, peppol,
// einvoice_syntax, payment_days, buyer_ref.
const std::vector<std::string_view>& client_fields();

// A value key of a client with what `client add` tells of its option,
// --KEY with '-' for '_' and without a last digit: addr1 to addr3 are the
// one option --addr, given up to three times, its texts addr1's.
struct client_field_text {
  std::string_view name;        // the key, "vat_number"
  std::string_view value_name;  // the option's value in its help, "V"; "" for addr2 and addr3
  std::string_view help;        // what the value is, "the client's VAT number"
};

// The value keys and their options' texts, in file order (client_fields()).
const std::vector<client_field_text>& client_field_texts();

// "" when `key` can name a client: 1 to 40 characters of a-z, 0-9, '-' and
// '_', the first a letter or a digit (so that it never reads as an option);
// otherwise "'KEY' is not a client key: 1 to 40 of a-z, 0-9, '-' and '_',
// starting with a letter or digit".
std::string check_client_key(std::string_view key);

// Sets the value of `field` after checking it: "" on success, otherwise a
// one-line reason starting with the field, e.g. "country: 'XX' is not an
// ISO 3166-1 alpha-2 country code" or "colour: unknown field". Blanks
// around the value are not part of it. The checks: country as the
// profile's; a VAT number starting GB as the profile's, any other two
// letters and 2 to 12 letters or digits (blanks removed, upper-cased);
// email as the profile's; peppol SCHEME:ID, SCHEME 4 digits and ID
// without blanks; einvoice_syntax one of cii, ubl, peppol and none;
// payment_days a whole number 0 to 365 (leading zeros
// dropped). name may not be empty.
std::string set_client_value(client_entry& client, std::string_view field, std::string_view value);

// The value of `field`; empty for an unknown field.
std::string client_value(const client_entry& client, std::string_view field);

// Reads a client file's text (a UTF-8 byte-order mark at its start
// dropped): sections, each a line "[KEY]" followed by its "field = value"
// lines; blank lines and lines whose first non-blank is '#' are ignored.
// Fails with "<file_name>:<line>: <reason>" at the first refused line: a
// bad key, a key given twice ("client 'acme' is already given on line
// 3"), a value line before any section, a line that is neither, an
// unknown field, a field given twice in a section, or a value that
// set_client_value() refuses; then, the whole file read, a client without
// a name, at its "[KEY]" line.
result<client_book> parse_clients(std::string_view text, const std::string& file_name);

// The section of one client as the file holds it: "[KEY]", then each
// field that is not empty, "field = value", in file order.
std::string format_client(const client_entry& client);

// The whole file: a heading comment, then each client's section, a blank
// line before each. parse_clients() reads it back unchanged.
std::string format_clients(const client_book& book);

// Reads the client file at `path`; a missing file is a home without
// clients, when the home's directory is there. Fails with the file's error,
// the directory's (missing_beside_directory()) or parse_clients()'s.
result<client_book> load_home_clients(const std::string& path);

// Writes format_clients() to `path` whole, never half-written (see
// replace_file()). "" or the file error.
std::string write_clients(const std::string& path, const client_book& book);

// The refusal of an unknown client key: "unknown client 'KEY' (did you
// mean 'NEAR'?; 'qalo-invoice client add KEY' adds one)", the question
// only when a key of `book` is near (nearest()).
std::string unknown_client(const client_book& book, std::string_view key);

}  // namespace qalo::invoice_tool
