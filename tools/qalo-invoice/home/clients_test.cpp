/*
 * Holds client values, keys and files to their exact spelling and wording. The value tests set
 * through set_client_value() and read with client_value(), so they see both the reason returned
 * and what was stored. The file tests work on a client_book in memory, passing text straight from
 * format_clients() to parse_clients().
 */
#include "qalo-invoice/home/clients.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

// Values with a form are kept in one spelling, whatever was typed.
TEST(ClientValues, KeptNormalised) {
  const struct {
    const char* field;
    const char* typed;
    const char* kept;
  } cases[] = {
      {"country", " ie ", "IE"},
      {"vat_number", "gb 123 4567 89", "GB123456789"},
      {"vat_number", "de 123456789", "DE123456789"},
      {"vat_number", "ATU12345678", "ATU12345678"},
      {"payment_days", "007", "7"},
      {"payment_days", "0", "0"},
      {"payment_days", "365", "365"},
      {"peppol", "9930:DE123456789", "9930:DE123456789"},
      {"einvoice_syntax", "peppol", "peppol"},
      {"einvoice_syntax", " none ", "none"},
      {"email", "a.b@c.example", "a.b@c.example"},
      {"addr1", "  1 Main St  ", "1 Main St"},
      {"email", "", ""},
  };
  for (const auto& c : cases) {
    client_entry client;
    // The field starts out filled so that the empty email of the last case has something to clear;
    // a setter that merely skipped empty values would fail there.
    client.email = "before@x.example";
    EXPECT_EQ(set_client_value(client, c.field, c.typed), "") << c.field << " " << c.typed;
    EXPECT_EQ(client_value(client, c.field), c.kept) << c.field << " " << c.typed;
  }
}

// Each reason is compared whole, and the field must stay empty after a refusal. '+5' is refused
// although 5 is in range, and GB12345678 because its 8 digits fit neither the 9 nor the 12 digit
// form.
TEST(ClientValues, RefusedWithTheirReason) {
  const std::string peppol = " is not an electronic address SCHEME:ID (4 digits, ':', an ID without blanks)";
  const std::string days = " is not a whole number of days from 0 to 365";
  const struct {
    const char* field;
    const char* typed;
    std::string reason;
  } cases[] = {
      {"peppol", "0088:", "peppol: '0088:'" + peppol},
      {"peppol", "0088 5012", "peppol: '0088 5012'" + peppol},
      {"peppol", "00885:12", "peppol: '00885:12'" + peppol},
      {"vat_number", "GB12345678",
       "vat_number: 'GB12345678' is not a UK VAT number (GB and 9 or 12 digits, or GBGD or GBHA and 3 digits)"},
      {"vat_number", "1234567", "vat_number: '1234567' is not a VAT number (a country prefix and 2 to 12 letters or digits)"},
      {"payment_days", "1000", "payment_days: '1000'" + days},
      {"payment_days", "+5", "payment_days: '+5'" + days},
      {"einvoice_syntax", "PEPPOL", "einvoice_syntax: 'PEPPOL' is not one of cii, ubl, peppol, none"},
      {"colour", "red", "colour: unknown field"},
  };
  for (const auto& c : cases) {
    client_entry client;
    EXPECT_EQ(set_client_value(client, c.field, c.typed), c.reason);
    EXPECT_EQ(client_value(client, c.field), "");
  }
}

// The last good key has exactly 40 characters and the last bad one 41, which holds both sides of
// the length limit.
TEST(ClientKeys, FormOfAKey) {
  for (const char* good : {"a", "acme", "acme-2", "9_lives", "a234567890123456789012345678901234567890"}) {
    EXPECT_EQ(check_client_key(good), "") << good;
  }
  for (const char* bad : {"", "-acme", "_acme", "Acme", "acme ltd", "acmé", "a2345678901234567890123456789012345678901"}) {
    EXPECT_NE(check_client_key(bad), "") << bad;
  }
}

TEST(ClientFile, ReadsBackWhatItWrites) {
  client_book book;
  for (const char* key : {"zeta", "alpha"}) {
    client_entry client;
    client.key = key;
    ASSERT_EQ(set_client_value(client, "name", std::string("Client ") + key), "");
    book.clients.push_back(client);
  }
  // Behind "buyer_ref = " the '#' is not the line's first non-blank, so the value must come back
  // whole instead of being skipped as a comment.
  ASSERT_EQ(set_client_value(book.clients[1], "buyer_ref", "# not a comment"), "");
  result<client_book> read = parse_clients(format_clients(book), "clients");
  ASSERT_TRUE(read.ok()) << read.error();
  // Comparing the written text covers every field that is set, without needing an equality for
  // client_entry.
  EXPECT_EQ(format_clients(read.value()), format_clients(book));
  // File order, not key order.
  EXPECT_EQ(read.value().keys(), (std::vector<std::string_view>{"zeta", "alpha"}));
  EXPECT_EQ(read.value().find("alpha")->buyer_ref, "# not a comment");
}

TEST(ClientFile, UnknownKeyNamesTheNearest) {
  client_book book;
  book.clients.push_back(client_entry{});
  book.clients.back().key = "acme";
  // One letter separates acne from acme, so the question appears; for bolt it drops out together
  // with its semicolon.
  EXPECT_EQ(unknown_client(book, "acne"),
            "unknown client 'acne' (did you mean 'acme'?; 'qalo-invoice client add acne' adds one)");
  EXPECT_EQ(unknown_client(book, "bolt"), "unknown client 'bolt' ('qalo-invoice client add bolt' adds one)");
}

}  // namespace
}  // namespace qalo::invoice_tool
