/*
 * Turns the values given for one invoice into the library's record and into amounts in pence,
 * gathering problems as it goes instead of stopping at the first. The table of fields and the set
 * of given values share one index, the enum's number. fill_record() walks the table: texts are
 * checked and copied into the record, while amounts and the rate are parsed and held back. The VAT
 * and the file name are settled after the walk, because they depend on more than one field.
 */
#include "qalo-invoice/input/fields.h"

#include "qalo-invoice/input/field_checks.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {

// The rows must stay in the order of the enum: fill_record() picks the two VAT rows by their
// number, and reports the problems of single fields in row order. vat_rate is not marked as an
// amount because parse_rate() reads it. Neither VAT row is required, since the choice between them
// is checked after the loop.
const std::array<field_info, field_count>& all_fields() {
  static const std::array<field_info, field_count> fields{{
      {field::issue_date, "issue_date", "--issue-date", "QALO_INVOICE_ISSUE_DATE", true, false},
      {field::due_date, "due_date", "--due-date", "QALO_INVOICE_DUE_DATE", true, false},
      {field::client_ref, "client_ref", "--client-ref", "QALO_INVOICE_CLIENT_REF", true, false},
      {field::cli_addr1, "cli_addr1", "", "QALO_INVOICE_ADDR1", false, false},
      {field::cli_addr2, "cli_addr2", "", "QALO_INVOICE_ADDR2", false, false},
      {field::cli_addr3, "cli_addr3", "", "QALO_INVOICE_ADDR3", false, false},
      {field::concept, "concept", "--concept", "QALO_INVOICE_CONCEPT", true, false},
      {field::subtotal, "subtotal", "--subtotal", "QALO_INVOICE_SUBTOTAL", true, true},
      {field::total_vat, "total_vat", "--vat", "QALO_INVOICE_VAT", false, true},
      {field::file_tag, "file_tag", "--tag", "QALO_INVOICE_TAG", false, false},
      {field::vat_rate, "vat_rate", "--vat-rate", "QALO_INVOICE_VAT_RATE", false, false},
  }};
  return fields;
}

std::optional<field> field_by_column(std::string_view column) {
  for (const field_info& info : all_fields()) {
    if (info.column == column) return info.id;
  }
  return std::nullopt;
}

namespace {

// Gives null for the three fields that are parsed instead of copied. fill_record() dereferences
// the result unchecked, so a new text field needs a case here.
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
    case field::total_vat:
    case field::vat_rate: break;
  }
  return nullptr;
}

const std::optional<field_value>& value_of(const field_set& values, field id) {
  return values[static_cast<std::size_t>(id)];
}

}  // namespace

std::vector<std::string> fill_record(const field_set& values, qalo::bz::invoice& record, invoice_amounts& amounts) {
  std::vector<std::string> problems;
  // Cleared first, as a rate left from an earlier invoice would keep rate_of() from being called
  // at the end.
  amounts = invoice_amounts{};
  bool subtotal_ok = false, vat_ok = false;
  std::optional<std::int64_t> given_vat, given_rate;
  bool name_texts_ok = true;  // the file tag and due date, which make the file name
  for (const field_info& info : all_fields()) {
    const std::optional<field_value>& value = value_of(values, info.id);
    if (!value) {
      if (info.required) {
        problems.push_back("missing " + std::string(info.flag) + " (or " + std::string(info.env) + ")");
      }
      // The record's member stays as the caller passed it in.
      continue;
    }
    if (info.id == field::vat_rate) {
      result<std::int64_t> rate = parse_rate(value->text);
      if (!rate.ok()) {
        problems.push_back(value->source + ": " + money_refusal(value->text, rate.error()));
      } else {
        given_rate = rate.value();
      }
      continue;
    }
    if (!info.amount) {
      if (info.required && value->text.empty()) problems.push_back(value->source + ": must not be empty");
      if (std::string why = text_problem(info.id, value->text); !why.empty()) {
        problems.push_back(value->source + ": " + why);
        // The text is copied into the record even when refused, so this flag keeps the file name
        // check from running on it.
        if (info.id == field::file_tag || info.id == field::due_date) name_texts_ok = false;
      }
      *text_member(record, info.id) = value->text;
      continue;
    }
    result<std::int64_t> amount = parse_pence(value->text);
    if (!amount.ok()) {
      problems.push_back(value->source + ": " + money_refusal(value->text, amount.error()));
    } else if (info.id == field::subtotal) {
      amounts.subtotal_pence = amount.value();
      subtotal_ok = true;
    } else {
      given_vat = amount.value();
    }
  }
  const std::optional<field_value>& vat = value_of(values, field::total_vat);
  const std::optional<field_value>& rate = value_of(values, field::vat_rate);
  // These branches look first at what was given, not at what could be parsed: "10.123" as the only
  // VAT has had its fault told in the loop, so it gets no second message here and vat_ok stays
  // false.
  if (vat && rate) {
    problems.push_back("give either " + vat->source + " or " + rate->source + ", not both");
  } else if (!vat && !rate) {
    const field_info& by_amount = all_fields()[static_cast<std::size_t>(field::total_vat)];
    const field_info& by_rate = all_fields()[static_cast<std::size_t>(field::vat_rate)];
    problems.push_back("missing " + std::string(by_amount.flag) + " or " + std::string(by_rate.flag) + " (or " +
                       std::string(by_amount.env) + " or " + std::string(by_rate.env) + ")");
  } else if (given_vat) {
    amounts.vat_pence = *given_vat;
    vat_ok = true;
  } else if (given_rate && subtotal_ok) {
    // The given rate is kept as it is, because rounded pence may not lead back to it: 10% of 5
    // pence is 1 penny, which is 20% of 5.
    amounts.vat_pence = vat_from_rate(amounts.subtotal_pence, *given_rate);
    amounts.rate_basis_points = given_rate;
    vat_ok = true;
  }
  const std::optional<field_value>& tag = value_of(values, field::file_tag);
  const std::optional<field_value>& due = value_of(values, field::due_date);
  if (std::string why = name_texts_ok ? file_name_problem(record) : ""; !why.empty()) {
    std::string sources = tag ? tag->source : "";
    if (due) sources += (sources.empty() ? "" : " and ") + due->source;
    problems.push_back(sources + ": " + why);
  }
  // Whole pence are exact enough as doubles for the library (see max_pence).
  if (subtotal_ok) record.subtotal = static_cast<double>(amounts.subtotal_pence) / 100;
  // The VAT reaches the record only beside a good subtotal. When it was given as an amount its
  // rate is worked out here: 2000 pence on 10000 keeps 2000 basis points.
  if (vat_ok && subtotal_ok) {
    record.total_vat = static_cast<double>(amounts.vat_pence) / 100;
    if (!amounts.rate_basis_points) amounts.rate_basis_points = rate_of(amounts.subtotal_pence, amounts.vat_pence);
  }
  return problems;
}

}  // namespace qalo::invoice_tool
