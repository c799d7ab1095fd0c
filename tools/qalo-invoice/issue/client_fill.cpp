/*
 * Fills an invoice's values from a client entry, for two forms of invoice: a field_set whose
 * values carry their source, and the plain text map of an invoice_request. For the first,
 * lay_client_fields() has to run before lay_client_due_date(), as it may clear a due date that the
 * second then works out anew. lay_request_client() does the whole job for the other form in one
 * call, from finding the client in the book to the due date, and returns at the first problem.
 * Both forms take an empty text as not given and the three address lines as one block.
 */
#include "qalo-invoice/issue/client_fill.h"

#include <optional>
#include <utility>

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/input/electronic_address.h"

namespace qalo::invoice_tool {
namespace {

std::optional<field_value>& slot(field_set& values, field id) { return values[static_cast<std::size_t>(id)]; }

bool given(const std::optional<field_value>& value) { return value && !value->text.empty(); }

std::string source(const client_entry& client, std::string_view field) {
  return "client " + quoted_value(client.key) + " " + std::string(field);
}

constexpr field address_fields[] = {field::cli_addr1, field::cli_addr2, field::cli_addr3};

// Runs parallel to address_fields: the same index must mean the same address line in both, as
// lay_client_fields() walks them together.
const std::string client_entry::* const address_members[] = {&client_entry::addr1, &client_entry::addr2,
                                                             &client_entry::addr3};

bool has_text(const std::map<std::string, std::string>& texts, const std::string& key) {
  auto found = texts.find(key);
  return found != texts.end() && !found->second.empty();
}

}  // namespace

result<std::string> date_after_days(std::string_view issue, unsigned days) {
  if (!check_iso_date("", issue).empty()) {
    return failed{"the issue date " + quoted_value(issue) +
                  " is not a calendar date YYYY-MM-DD, so payment_days cannot give the due date"};
  }
  return date_after(issue, days);
}

void lay_client_fields(const client_entry& client, field_set& values, bool over) {
  std::optional<field_value>& name = slot(values, field::client_ref);
  if (over || !given(name)) name = field_value{client.name, source(client, "name")};
  bool address_given = false;
  // Settled before any line is written: with only cli_addr2 given, the whole block stays as it is,
  // so two addresses never mix.
  for (field id : address_fields) address_given = address_given || given(slot(values, id));
  if (over || !address_given) {
    for (std::size_t i = 0; i < 3; ++i) {
      std::optional<field_value>& line = slot(values, address_fields[i]);
      // Cleared even when the client lacks this line, or a line of the replaced address would stay
      // among the client's.
      line.reset();
      const std::string& text = client.*(address_members[i]);
      if (!text.empty()) line = field_value{text, source(client, "addr" + std::to_string(i + 1))};
    }
  }
  // With the old due date gone, lay_client_due_date() no longer finds one given and counts from
  // payment_days.
  if (over && !client.payment_days.empty()) slot(values, field::due_date).reset();
}

std::string lay_client_due_date(const client_entry& client, field_set& values) {
  std::optional<field_value>& due = slot(values, field::due_date);
  const std::optional<field_value>& issue = slot(values, field::issue_date);
  if (given(due) || client.payment_days.empty() || !issue) return "";
  // payment_days must hold a number by now, as std::stoul throws on other text. Issue date
  // 2026-01-30 and "30" give 2026-03-01.
  result<std::string> date = date_after_days(issue->text, static_cast<unsigned>(std::stoul(client.payment_days)));
  if (!date.ok()) {
    // The dash is text, so given() takes the due date as given from here on.
    due = field_value{"-", ""};  // told here, not as missing
    return source(client, "payment_days") + ": " + date.error();
  }
  due = field_value{date.value(), source(client, "payment_days")};
  return "";
}

std::map<std::string, std::string> client_details(const client_entry& client) {
  std::map<std::string, std::string> details;
  for (const auto& [key, text] : {std::pair{"town", &client.town}, std::pair{"postcode", &client.postcode},
                                  std::pair{"buyer_ref", &client.buyer_ref}}) {
    if (!text->empty()) details[key] = *text;
  }
  // Kept form-checked only, so it may name a scheme Peppol does not take:
  // such an address is not laid in (client_endpoint_problem() tells why).
  if (read_electronic_address(client.peppol).ok()) details["buyer_endpoint"] = client.peppol;
  return details;
}

std::string client_endpoint_problem(const client_entry& client) {
  if (client.peppol.empty()) return "";
  // The same reading decides in client_details(), so a peppol left out there is one that gets a
  // reason here.
  result<electronic_address> read = read_electronic_address(client.peppol);
  if (read.ok()) return "";
  return "e-invoice peppol: client " + quoted_value(client.key) + " peppol: " + read.error() +
         ": set another with 'qalo-invoice client set " + client.key + " peppol SCHEME:ID'";
}

std::vector<line_problem> lay_request_client(const client_book& book, bool has_lines, invoice_request& request) {
  std::map<std::string, std::string>& texts = request.fields;
  auto named = texts.find("client");
  if (named == texts.end()) return {};
  const std::string key = named->second;
  if (std::string bad = check_client_key(key); !bad.empty()) return {{0, "client", bad}};
  const client_entry* client = book.find(key);
  if (client == nullptr) return {{0, "client", unknown_client(book, key)}};
  // Adds no key for a value the client lacks, and replaces a text that is present but empty.
  auto lay = [&texts](const std::string& key, const std::string& text) {
    if (!text.empty() && !has_text(texts, key)) texts[key] = text;
  };
  lay("client_ref", client->name);
  if (!has_text(texts, "cli_addr1") && !has_text(texts, "cli_addr2") && !has_text(texts, "cli_addr3")) {
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string column = "cli_addr" + std::to_string(i + 1);
      // Only empty texts can be erased here, by the test above; a line the client lacks then has
      // no key at all.
      texts.erase(column);
      lay(column, client->*(address_members[i]));
    }
  }
  lay("buyer_country", client->country);
  if (has_lines) {
    for (const auto& [detail, text] : client_details(*client)) lay(detail, text);
  }
  // The count() test also keeps texts["issue_date"] below from adding an empty issue date.
  if (!has_text(texts, "due_date") && !client->payment_days.empty() && texts.count("issue_date")) {
    result<std::string> due =
        date_after_days(texts["issue_date"], static_cast<unsigned>(std::stoul(client->payment_days)));
    // The client's values laid above stay in the request when this fails.
    if (!due.ok()) return {{0, "due_date", due.error()}};
    texts["due_date"] = due.value();
  }
  return {};
}

}  // namespace qalo::invoice_tool
