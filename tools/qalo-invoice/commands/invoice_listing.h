#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "qalo-invoice/cli/table.h"
#include "qalo-invoice/home/accounts.h"
#include "qalo-invoice/home/issued_invoice.h"

// The rows of `list`: an entry of the ledger with its account, as each of
// the listing's formats writes it.
namespace qalo::invoice_tool {

// The listing's columns, in order: number, issue_date, due_date,
// client_ref, concept, subtotal, total_vat, vat_rate, total, owed, state.
const std::vector<column>& listing_columns();

// An entry with its account on the day listed; `entry` outlives it.
struct listed_entry {
  const issued_invoice& entry;
  invoice_account account;
  account_state state;

  // Whether what is owed is shown: for an invoice, not for a void entry
  // or a credit note.
  bool shows_owed() const {
    return state != account_state::void_entry && state != account_state::credit_note;
  }
};

// The row of the table, TSV and CSV, money to the penny with two decimals
// (the total is the subtotal and VAT summed, as close() makes it; what is
// owed "" where it is not shown); texts escaped by `cell` (escape_cell()
// for a table and TSV; CSV quotes instead, raw_cell()). A void entry holds
// only its number and its state.
row listing_row(const listed_entry& listed, std::string (*cell)(std::string_view) = escape_cell);

// `text` as it is: the cell of a CSV row, which quotes what it must.
std::string raw_cell(std::string_view text);

// The listing's columns as typed values, in the table's order: money as
// exact decimal texts with two decimals, as the table shows it, the VAT
// rate a JSON number (null when the ledger's text is absent or not a plain
// decimal), then its currency; for a void entry all but the number and the
// state are null, and so is what is owed of a credit note.
nlohmann::ordered_json listing_object(const listed_entry& listed);

}  // namespace qalo::invoice_tool
