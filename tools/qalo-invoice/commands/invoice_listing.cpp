#include "qalo-invoice/commands/invoice_listing.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "invoice/invoice.h"
#include "qalo-invoice/input/amount_text.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {
namespace {

// The ledger's amounts to the penny, as the accounts count them; the text
// form holds no total, so it is the sum, as close() makes it.
struct listed_money {
  std::int64_t subtotal;
  std::int64_t vat;
  std::int64_t total() const { return subtotal + vat; }
};

listed_money money_of(const qalo::bz::invoice& record) {
  return {std::llround(record.subtotal * 100), std::llround(record.total_vat * 100)};
}

// The VAT rate an entry was issued at, as the tool writes it; "" for none.
std::string vat_rate_text(const issued_invoice& entry) {
  return entry.vat_rate ? rate_text(*entry.vat_rate) : std::string();
}

// A number the ledger keeps as text (the VAT rate) as a JSON number, or
// null when it is absent or not a plain decimal.
nlohmann::ordered_json number_or_null(const std::string& text) {
  if (text.empty() || text.find_first_not_of("-0123456789.") != std::string::npos) return nullptr;
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0') return nullptr;
  return value;
}

}  // namespace

const std::vector<column>& listing_columns() {
  static const std::vector<column> columns = {
      {"number", true},      {"issue_date", false}, {"due_date", false}, {"client_ref", false},
      {"concept", false},    {"subtotal", true},    {"total_vat", true}, {"vat_rate", true},
      {"total", true},       {"owed", true},        {"state", false},
  };
  return columns;
}

row listing_row(const listed_entry& listed, std::string (*cell)(std::string_view)) {
  const qalo::bz::invoice& record = listed.entry.record;
  const std::string state(state_name(listed.state));
  if (listed.state == account_state::void_entry) return {std::to_string(record.id), "", "", "", "", "", "", "", "", "", state};
  const listed_money money = money_of(record);
  return {std::to_string(record.id),
          cell(record.issue_date),
          cell(record.due_date),
          cell(record.client_ref),
          cell(record.concept),
          pence_text(money.subtotal),
          pence_text(money.vat),
          cell(vat_rate_text(listed.entry)),
          pence_text(money.total()),
          listed.shows_owed() ? pence_text(listed.account.owed()) : "",
          state};
}

std::string raw_cell(std::string_view text) { return std::string(text); }

nlohmann::ordered_json listing_object(const listed_entry& listed) {
  const qalo::bz::invoice& record = listed.entry.record;
  const bool void_entry = listed.state == account_state::void_entry;
  const listed_money money = money_of(record);
  auto text_or_null = [void_entry](const std::string& text) {
    return void_entry ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
  };
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["number"] = record.id;
  object["issue_date"] = text_or_null(record.issue_date);
  object["due_date"] = text_or_null(record.due_date);
  object["client_ref"] = text_or_null(record.client_ref);
  object["concept"] = text_or_null(record.concept);
  object["subtotal"] = text_or_null(pence_text(money.subtotal));
  object["total_vat"] = text_or_null(pence_text(money.vat));
  object["vat_rate"] = void_entry ? nullptr : number_or_null(vat_rate_text(listed.entry));
  object["total"] = text_or_null(pence_text(money.total()));
  object["owed"] = listed.shows_owed() ? nlohmann::ordered_json(pence_text(listed.account.owed())) : nullptr;
  object["state"] = std::string(state_name(listed.state));
  object["currency"] = text_or_null("GBP");
  return object;
}

}  // namespace qalo::invoice_tool
