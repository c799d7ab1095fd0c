/*
 * Turns one ledger entry, with its account state, into what a listing shows: a row of text cells
 * matching listing_columns(), or a JSON object. Both take their money from entry_amounts() in
 * whole pence and format it only at the end, so no rounding enters the total. A void entry keeps
 * just its number and state in either form.
 */
#include "qalo-invoice/commands/invoice_listing.h"

#include <cstdint>

#include "invoice/invoice.h"
#include "qalo-invoice/home/entry_lines.h"
#include "qalo-invoice/input/amount_text.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {
namespace {

// The VAT rate an entry was issued at, as the tool writes it; "" for none.
std::string vat_rate_text(const issued_invoice& entry) {
  // Tests whether a rate is present, not its value, so a rate of 0 still gets its text.
  return entry.vat_rate ? rate_text(*entry.vat_rate) : std::string();
}

// The ledger's amounts to the penny, as the accounts count them; the text
// form holds no total, so it is the sum, as close() makes it.
std::int64_t total_pence(const invoice_amounts& amounts) { return amounts.subtotal_pence + amounts.vat_pence; }

}  // namespace

// The order here is the order of the cells in listing_row(), void rows included; a column added or
// moved must change in both places.
const std::vector<column>& listing_columns() {
  static const std::vector<column> columns = {
      {"number", true},      {"issue_date", false}, {"due_date", false}, {"client_ref", false},
      {"concept", false},    {"subtotal", true},    {"total_vat", true}, {"vat_rate", true},
      {"total", true},       {"owed", true},        {"state", false},
  };
  return columns;
}

// `cell` is applied to the entry's texts and the rate, letting the caller escape or clean them for
// its format; numbers, amounts and the state go in as they are.
row listing_row(const listed_entry& listed, std::string (*cell)(std::string_view)) {
  const qalo::bz::invoice& record = listed.entry.record;
  const std::string state(state_name(listed.state));
  // Nine blanks stand between number and state to keep the row at eleven cells.
  if (listed.state == account_state::void_entry) return {std::to_string(record.id), "", "", "", "", "", "", "", "", "", state};
  const invoice_amounts money = entry_amounts(listed.entry);
  return {std::to_string(record.id),
          cell(record.issue_date),
          cell(record.due_date),
          cell(record.client_ref),
          cell(record.concept),
          pence_text(money.subtotal_pence),
          pence_text(money.vat_pence),
          cell(vat_rate_text(listed.entry)),
          pence_text(total_pence(money)),
          listed.shows_owed() ? pence_text(listed.account.owed()) : "",
          state};
}

// The `cell` function for callers that want the text unchanged.
std::string raw_cell(std::string_view text) { return std::string(text); }

nlohmann::ordered_json listing_object(const listed_entry& listed) {
  const qalo::bz::invoice& record = listed.entry.record;
  const bool void_entry = listed.state == account_state::void_entry;
  const invoice_amounts money = entry_amounts(listed.entry);
  // Void entries get null and not a missing key, so each object has the same keys.
  auto text_or_null = [void_entry](const std::string& text) {
    return void_entry ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
  };
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["number"] = record.id;
  object["issue_date"] = text_or_null(record.issue_date);
  object["due_date"] = text_or_null(record.due_date);
  object["client_ref"] = text_or_null(record.client_ref);
  object["concept"] = text_or_null(record.concept);
  object["subtotal"] = text_or_null(pence_text(money.subtotal_pence));
  object["total_vat"] = text_or_null(pence_text(money.vat_pence));
  // Dividing by 100.0 keeps the fraction: 1750 basis points give 17.5, where integer division
  // would give 17. Unlike the amounts, which are strings, this is a JSON number.
  object["vat_rate"] =
      void_entry || !money.rate_basis_points ? nullptr : nlohmann::ordered_json(*money.rate_basis_points / 100.0);
  object["total"] = text_or_null(pence_text(total_pence(money)));
  object["owed"] = listed.shows_owed() ? nlohmann::ordered_json(pence_text(listed.account.owed())) : nullptr;
  object["state"] = std::string(state_name(listed.state));
  object["currency"] = text_or_null("GBP");
  return object;
}

}  // namespace qalo::invoice_tool
