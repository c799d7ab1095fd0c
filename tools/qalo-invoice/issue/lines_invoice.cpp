/*
 * Works in two directions: fill_lines_invoice() turns given fields, details and lines into a
 * record to be numbered, and entry_view() turns a ledger entry back into the contents of its page.
 * Both price the lines with price_invoice(), so a later page is computed from the stored line
 * text, not from a stored total. The table details_given ties detail keys to entry fields, and
 * listing, lookup and filling all read it. Filling gathers problems and goes on, while the reading
 * side stops at the first failure.
 */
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

namespace {

struct detail {
  const char* key;
  std::string issued_invoice::*field;
};

// A row added here is at once listed by detail_keys(), found by detail_field() and copied when
// filling; detail_problem() then checks it as plain text of up to 200 characters unless it gets a
// case of its own.
const detail details_given[] = {
    {"tax_point", &issued_invoice::tax_point}, {"buyer_ref", &issued_invoice::buyer_ref},
    {"order_ref", &issued_invoice::order_ref}, {"note", &issued_invoice::note},
    {"town", &issued_invoice::town},           {"postcode", &issued_invoice::postcode},
    {"buyer_endpoint", &issued_invoice::buyer_endpoint},
};

}  // namespace

const std::vector<std::string>& detail_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all;
    for (const detail& d : details_given) all.emplace_back(d.key);
    return all;
  }();
  return keys;
}

std::string issued_invoice::*detail_field(const std::string& key) {
  for (const detail& d : details_given) {
    if (key == d.key) return d.field;
  }
  // An unknown key gives a null member pointer, which must be tested before it is applied to an
  // entry.
  return nullptr;
}

namespace {

std::string detail_problem(const std::string& key, const std::string& text) {
  if (key == "tax_point") {
    if (!check_iso_date("", text).empty()) return quoted_value(text) + " is not a calendar date YYYY-MM-DD";
    return "";
  }
  if (key == "buyer_endpoint") return read_electronic_address(text).error();
  return plain_text_problem(text, key == "note" ? max_note_characters : 200);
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
  // A rate given in `own` is cleared, so that fill_record() gets the VAT summed over the lines
  // without a single rate beside it.
  values[static_cast<std::size_t>(field::vat_rate)].reset();
  std::vector<std::string> field_problems = fill_record(values, into.record, into.amounts);
  problems.insert(problems.end(), field_problems.begin(), field_problems.end());
  into.details = issued_invoice{};
  for (const detail& d : details_given) {
    auto given = details.find(d.key);
    if (given == details.end() || given->second.empty()) continue;
    if (std::string why = detail_problem(d.key, given->second); !why.empty()) {
      problems.push_back(where({0, d.key, why}));
    }
    // A refused detail is stored as well, so `into` may be used only when no problem is returned.
    into.details.*d.field = given->second;
  }
  // After a pricing failure the details get no lines, and into.priced keeps whatever it held
  // before the call.
  if (sums) {
    into.priced = priced.invoice;
    keep_lines(lines, into.details);
  }
  return problems;
}

void keep_lines(const std::vector<invoice_line>& lines, issued_invoice& details) {
  details.lines = lines_text(lines);
  const bool discounted = std::any_of(lines.begin(), lines.end(),
                                      [](const invoice_line& line) { return line.discount_basis_points != 0; });
  // The flag is set here but not cleared: one that the caller set already stays on when no line
  // has a discount.
  if (discounted) details.page_shows_discounts = true;
}

result<priced_invoice> priced_entry(const issued_invoice& entry) {
  result<std::vector<invoice_line>> lines = lines_of(entry);
  if (!lines.ok()) return failed{lines.error()};
  priced_result priced = price_invoice(lines.value());
  if (!priced.problems.empty()) {
    return failed{"invoice " + std::to_string(entry.record.id) + ": its lines cannot be priced: " +
                  priced.problems.front().reason};
  }
  result<vat_by_rate> left = vat_left_of(entry);
  if (!left.ok()) return failed{left.error()};
  // give_vat() works on the invoice just priced, so the VAT read from the entry can be applied
  // only after pricing has succeeded.
  if (!give_vat(priced.invoice, left.value())) {
    return failed{"invoice " + std::to_string(entry.record.id) + ": vat_left: names a rate that none of its lines has"};
  }
  return priced.invoice;
}

result<invoice_view> entry_view(const issued_invoice& entry, std::string_view date_format) {
  result<priced_invoice> priced = priced_entry(entry);
  if (!priced.ok()) return failed{priced.error()};
  view_details details;
  view_texts& texts = details.texts;
  if (entry.is_credit_note()) texts.credits = credits_text(entry, date_format);
  if (entry.tax_point != entry.record.issue_date) texts.tax_point = shown_date(date_format, entry.tax_point);
  texts.buyer_reference = entry.buyer_ref;
  texts.order_reference = entry.order_ref;
  texts.note = entry.note;
  details.discounts = entry.page_shows_discounts;
  return make_view(priced.value(), details);
}

std::string town_line(const issued_invoice& entry) {
  const std::string& town = entry.town;
  const std::string& postcode = entry.postcode;
  // With one part empty the sum is just the other, so the town "Hebden Bridge" without a postcode
  // gets no trailing blank.
  if (town.empty() || postcode.empty()) return town + postcode;
  return town + " " + postcode;
}

}  // namespace qalo::invoice_tool
