/*
 * Turns the fields, details and lines of one invoice into an invoice_to_issue, gathering problems
 * as text rather than throwing or numbering anything. whole_invoice() first picks a text for each
 * known field, then takes one of two paths: an invoice of lines goes through lines_into(), which
 * prices it and lays out its pages as a trial, and the one-line form goes through fill_record().
 * lines_to_issue() enters the first path directly. `into` may be partly filled when problems come
 * back, so the returned list, empty or not, is what tells success.
 */
#include "qalo-invoice/issue/whole_invoice.h"

#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/input/line_problem.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/page/line_pages.h"
#include "qalo-invoice/seller/profile_checks.h"

namespace qalo::invoice_tool {

namespace {

// lines_to_issue(), its pages' refusal told by `where` with `place_page`.
std::vector<std::string> lines_into(const field_set& own, const std::map<std::string, std::string>& details,
                                    const std::vector<invoice_line>& lines, const problem_text& where,
                                    bool place_page, invoice_to_issue& into) {
  lines_invoice invoice;
  std::vector<std::string> problems = fill_lines_invoice(own, details, lines, where, invoice);
  // Copied before the problems are looked at, so a refused invoice still leaves these three set;
  // `view` is set only once the pages could be made.
  into.record = invoice.record;
  into.amounts = invoice.amounts;
  into.details = invoice.details;
  if (!problems.empty()) return problems;
  // The view needs details and record in one entry; they are joined in a copy, so into.details
  // keeps its own record untouched.
  issued_invoice entry = invoice.details;
  entry.record = invoice.record;
  // Checked in the longest date form, so that it fits whichever the
  // profile prints.
  result<invoice_view> view = entry_view(entry, "long");
  std::string refusal;
  if (!view.ok()) {
    refusal = view.error();
  } else if (result<std::vector<tool_tokens>> pages = make_page_tokens(view.value()); !pages.ok()) {
    refusal = pages.error();
  } else {
    into.view = view.value();
    return problems;
  }
  problems.push_back(place_page ? where({0, "", refusal}) : refusal);
  return problems;
}

}  // namespace

std::vector<std::string> lines_to_issue(const field_set& own, const std::map<std::string, std::string>& details,
                                        const std::vector<invoice_line>& lines, const problem_text& where,
                                        invoice_to_issue& into) {
  return lines_into(own, details, lines, where, false, into);
}

std::map<std::string, std::string> old_form_texts(const invoice_line& line) {
  std::map<std::string, std::string> texts;
  texts["concept"] = line.description;
  // unit_price counts hundredths of a penny: 1250000 is passed on as 12500 pence.
  texts["subtotal"] = pence_text(line.unit_price / 100);
  // One of the two VAT keys is given, never both; a fixed amount takes precedence over the rate.
  if (line.vat.fixed_vat_pence) {
    texts["total_vat"] = pence_text(*line.vat.fixed_vat_pence);
  } else {
    texts["vat_rate"] = rate_text(line.vat.rate_basis_points);
  }
  return texts;
}

std::vector<std::string> whole_invoice(const invoice_request& request, bool has_lines,
                                       const std::map<std::string, std::string>& old_form, const problem_text& where,
                                       bool place_all, bool read_well, invoice_to_issue& into) {
  std::vector<std::string> problems;
  const std::map<std::string, std::string>& given = request.fields;
  // A client not laid in (its reader refused some of the invoice) may give
  // any field.
  const bool client_unlaid = !read_well && (given.count("client") || request.told.count("client"));
  field_set own;
  for (const field_info& info : all_fields()) {
    const std::string column(info.column);
    const std::string* text = nullptr;
    // The request's own fields are looked up first and the first hit is kept, so old_form only
    // fills in keys the request lacks.
    for (const std::map<std::string, std::string>* texts : {&given, &old_form}) {
      if (auto found = texts->find(column); text == nullptr && found != texts->end()) text = &found->second;
    }
    if (text == nullptr) {
      const bool old_form_key = info.id == field::concept || info.id == field::subtotal;
      // Without read_well its reader has checked the old form's keys, and
      // told those it refused.
      const bool told = !read_well && (old_form_key || request.told.count(column) || client_unlaid);
      if (info.required && !(has_lines && old_form_key) && !told) {
        problems.push_back(where({0, column, reason::missing()}));
        // A problem is already in the list by now, so this placeholder cannot reach `into` with an
        // empty result.
        own[static_cast<std::size_t>(info.id)] = field_value{"-", ""};  // told already
      }
      continue;
    }
    // The field's place as `where` tells it, without the reason.
    std::string source = where({0, column, ""});
    // An empty reason leaves the separator at the end: "invoice 3: KEY: " becomes "invoice 3:
    // KEY". The size test keeps size() - 2 from wrapping round on a shorter text.
    if (source.size() >= 2 && source.compare(source.size() - 2, 2, ": ") == 0) source.resize(source.size() - 2);
    own[static_cast<std::size_t>(info.id)] = field_value{*text, source};
  }
  if (auto country = given.find("buyer_country"); country != given.end()) {
    if (std::string why = check_country(country->second, into.buyer_country); !why.empty()) {
      problems.push_back(where({0, "buyer_country", why}));
    }
  }
  if (!read_well) return problems;
  // Its client's values are in the texts already (lay_request_client()).
  auto client = given.find("client");
  if (has_lines) {
    std::vector<std::string> more = lines_into(own, given, request.lines, where, place_all, into);
    problems.insert(problems.end(), more.begin(), more.end());
    // Set after lines_into(), which replaces into.details as a whole; set earlier, the client
    // would be lost.
    if (client != given.end()) into.details.client = client->second;
    return problems;
  }
  if (client != given.end()) into.details.client = client->second;
  for (const std::string& key : detail_keys()) {
    if (given.count(key)) problems.push_back(where({0, key, "is only for an invoice of lines"}));
  }
  // Run even when details were refused above, so that one call tells both kinds of problem.
  std::vector<std::string> field_problems = fill_record(own, into.record, into.amounts);
  problems.insert(problems.end(), field_problems.begin(), field_problems.end());
  // Has to follow fill_record(), which is handed the amounts to fill.
  into.details.vat_rate = into.amounts.rate_basis_points;
  return problems;
}

}  // namespace qalo::invoice_tool
