#include "qalo-invoice/issue/lines_invoice.h"

#include <algorithm>

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/home/entry_lines.h"
#include "qalo-invoice/input/electronic_address.h"
#include "qalo-invoice/input/lines_text.h"
#include "qalo-invoice/input/plain_text.h"
#include "qalo-invoice/issue/credit_texts.h"
#include "qalo-invoice/page/lines_view.h"
#include "qalo-invoice/seller/profile_dates.h"

namespace qalo::invoice_tool {

const std::vector<std::string>& detail_keys() {
  static const std::vector<std::string> keys = {tags::tax_point, tags::buyer_ref, tags::order_ref, tags::note,
                                                tags::town,      tags::postcode,  tags::buyer_endpoint};
  return keys;
}

namespace {

std::string detail_problem(const std::string& key, const std::string& text) {
  if (key == tags::tax_point) {
    if (!check_iso_date("", text).empty()) return quoted_value(text) + " is not a calendar date YYYY-MM-DD";
    return "";
  }
  if (key == tags::buyer_endpoint) return read_electronic_address(text).error();
  return plain_text_problem(text, key == tags::note ? max_note_characters : 200);
}

void set_field(field_set& values, field id, std::string text) {
  values[static_cast<std::size_t>(id)] = field_value{std::move(text), "the lines"};
}

}  // namespace

std::vector<std::string> fill_lines_invoice(const field_set& own, const std::map<std::string, std::string>& details,
                                            const std::vector<invoice_line>& lines, const problem_text& where,
                                            lines_invoice& into) {
  std::vector<std::string> problems;
  priced_result priced = price_invoice(lines);
  for (const line_problem& problem : priced.problems) problems.push_back(where(problem));
  field_set values = own;
  // The record carries the lines' sums; while they are refused, stand-ins
  // let the other fields be checked all the same.
  const bool sums = priced.problems.empty();
  set_field(values, field::concept, sums ? concept_summary(lines) : "lines");
  set_field(values, field::subtotal, sums ? pence_text(priced.invoice.net_pence) : "0");
  set_field(values, field::total_vat, sums ? pence_text(priced.invoice.vat_pence) : "0");
  values[static_cast<std::size_t>(field::vat_rate)].reset();
  std::vector<std::string> field_problems = fill_record(values, into.record, into.amounts);
  problems.insert(problems.end(), field_problems.begin(), field_problems.end());
  into.tags.clear();
  for (const std::string& key : detail_keys()) {
    auto given = details.find(key);
    if (given == details.end() || given->second.empty()) continue;
    if (std::string why = detail_problem(key, given->second); !why.empty()) {
      problems.push_back(where({0, key, why}));
    }
    into.tags[key] = given->second;
  }
  if (sums) {
    into.priced = priced.invoice;
    keep_lines(lines, into.tags);
  }
  return problems;
}

void keep_lines(const std::vector<invoice_line>& lines, std::map<std::string, std::string>& tags) {
  tags[tags::lines] = lines_text(lines);
  const bool discounted = std::any_of(lines.begin(), lines.end(),
                                      [](const invoice_line& line) { return line.discount_basis_points != 0; });
  if (discounted) tags[tags::page_form] = "2";
}

result<priced_invoice> priced_entry(const ledger_entry& entry) {
  result<std::vector<invoice_line>> lines = lines_of(entry);
  if (!lines.ok()) return failed{lines.error()};
  priced_result priced = price_invoice(lines.value());
  if (!priced.problems.empty()) {
    return failed{"invoice " + std::to_string(entry.record.id) + ": its lines cannot be priced: " +
                  priced.problems.front().reason};
  }
  result<vat_by_rate> left = vat_left_of(entry);
  if (!left.ok()) return failed{left.error()};
  if (!give_vat(priced.invoice, left.value())) {
    return failed{"invoice " + std::to_string(entry.record.id) + ": vat_left: names a rate that none of its lines has"};
  }
  return priced.invoice;
}

result<invoice_view> entry_view(const ledger_entry& entry, std::string_view date_format) {
  result<priced_invoice> priced = priced_entry(entry);
  if (!priced.ok()) return failed{priced.error()};
  view_details details;
  if (entry.is_credit_note()) details.credits = credits_text(entry, date_format);
  if (entry.tag(tags::tax_point) != entry.record.issue_date) {
    details.tax_point = shown_date(date_format, entry.tag(tags::tax_point));
  }
  details.buyer_reference = entry.tag(tags::buyer_ref);
  details.order_reference = entry.tag(tags::order_ref);
  details.note = entry.tag(tags::note);
  details.discounts = !entry.tag(tags::page_form).empty();
  return make_view(priced.value(), details);
}

std::string town_line(const ledger_entry& entry) {
  std::string town = entry.tag(tags::town);
  std::string postcode = entry.tag(tags::postcode);
  if (town.empty() || postcode.empty()) return town + postcode;
  return town + " " + postcode;
}

}  // namespace qalo::invoice_tool
