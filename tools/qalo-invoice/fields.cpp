/*
 * Describes the invoice fields in one table and uses it to turn given texts into a filled record.
 * fill_record() walks the table, looks up each value by field id, and sends it either through
 * text_problem() or through parse_amount() before storing it. Problems are gathered rather than
 * stopping at the first, so a user sees them all at once. field_by_column() searches the same
 * table to map a column name to its field.
 */
#include "qalo-invoice/fields.h"

#include "qalo-invoice/amount.h"
#include "qalo-invoice/preflight.h"

namespace qalo::invoice_tool {

const std::array<field_info, field_count>& all_fields() {
  // The row order sets the order of the messages from fill_record().
  static const std::array<field_info, field_count> fields{{
      {field::issue_date, "issue_date", "--issue-date", "QALO_INVOICE_ISSUE_DATE", true, false},
      {field::due_date, "due_date", "--due-date", "QALO_INVOICE_DUE_DATE", true, false},
      {field::client_ref, "client_ref", "--client-ref", "QALO_INVOICE_CLIENT_REF", true, false},
      {field::cli_addr1, "cli_addr1", "", "QALO_INVOICE_ADDR1", false, false},
      {field::cli_addr2, "cli_addr2", "", "QALO_INVOICE_ADDR2", false, false},
      {field::cli_addr3, "cli_addr3", "", "QALO_INVOICE_ADDR3", false, false},
      {field::concept, "concept", "--concept", "QALO_INVOICE_CONCEPT", true, false},
      {field::subtotal, "subtotal", "--subtotal", "QALO_INVOICE_SUBTOTAL", true, true},
      {field::total_vat, "total_vat", "--vat", "QALO_INVOICE_VAT", true, true},
      {field::file_tag, "file_tag", "--tag", "QALO_INVOICE_TAG", false, false},
  }};
  return fields;
}

std::optional<field> field_by_column(std::string_view column) {
  for (const field_info& info : all_fields()) {
    // The match is exact, including case.
    if (info.column == column) return info.id;
  }
  return std::nullopt;
}

namespace {

// Returns null for the two amounts, so a caller must rule those out before using the pointer.
std::string* text_member(qalo::bz::invoice& record, field id) {
  switch (id) {
    case field::issue_date: return &record.issue_date;
    case field::due_date: return &record.due_date;
    case field::client_ref: return &record.client_ref;
    case field::cli_addr1: return &record.cli_addr1;
    case field::cli_addr2: return &record.cli_addr2;
    case field::cli_addr3: return &record.cli_addr3;
    case field::concept: return &record.concept;
    case field::file_tag: return &record.file_tag;
    case field::subtotal:
    case field::total_vat: break;
  }
  return nullptr;
}

// Any id other than subtotal gives total_vat, so this is only for fields marked as amounts.
double* amount_member(qalo::bz::invoice& record, field id) {
  return id == field::subtotal ? &record.subtotal : &record.total_vat;
}

}  // namespace

std::vector<std::string> fill_record(const field_set& values, qalo::bz::invoice& record) {
  std::vector<std::string> problems;
  for (const field_info& info : all_fields()) {
    // Indexed by the field's id, not by the row's position.
    const std::optional<field_value>& value = values[static_cast<std::size_t>(info.id)];
    if (!value) {
      // The address rows have no flag, but they are not required either, so an empty flag never
      // reaches this message.
      if (info.required) {
        problems.push_back("missing " + std::string(info.flag) + " (or " + std::string(info.env) + ")");
      }
      // An optional field that was not given leaves the record's member as it was.
      continue;
    }
    if (!info.amount) {
      // An empty required text still goes on to text_problem() and is still stored.
      if (info.required && value->text.empty()) problems.push_back(value->source + ": must not be empty");
      if (std::string why = text_problem(info.id, value->text); !why.empty()) {
        problems.push_back(value->source + ": " + why);
      }
      *text_member(record, info.id) = value->text;
      continue;
    }
    amount_result amount = parse_amount(value->text);
    if (!amount.error.empty()) {
      problems.push_back(value->source + ": '" + value->text + "' is " + amount.error);
      // The record keeps its earlier amount, and the remaining fields are still checked.
      continue;
    }
    *amount_member(record, info.id) = amount.value;
  }
  return problems;
}

}  // namespace qalo::invoice_tool
