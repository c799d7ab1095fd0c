/*
 * Assembles an invoice from the texts a reader found, by one of two routes. With lines,
 * read_line() reads them one by one; without, read_old_form() works out the amounts and one_line()
 * makes a single line of them. Both routes add faults to the caller's `problems` and still return
 * a request, so the result counts only when nothing was added.
 */
#include "qalo-invoice/input/invoice_request.h"

#include "qalo-invoice/input/field_checks.h"

namespace qalo::invoice_tool {
namespace {

// Reads the old form's amounts into `amounts`, as fill_record() does.
void read_old_form(const std::map<std::string, std::string>& texts, invoice_amounts& amounts,
                   std::vector<line_problem>& problems) {
  // Null means the key was not given, which is told apart from a key given as empty text.
  auto text_of = [&texts](const char* key) -> const std::string* {
    auto found = texts.find(key);
    return found == texts.end() ? nullptr : &found->second;
  };
  // A refused amount is reported and becomes 0, so the remaining keys are still checked in the
  // same pass.
  auto amount = [&](const char* key, const std::string& text, result<std::int64_t> value) -> std::int64_t {
    if (!value.ok()) problems.push_back({0, key, money_refusal(text, value.error())});
    return value.ok() ? value.value() : 0;
  };
  const std::string* concept = text_of("concept");
  if (!concept) {
    problems.push_back({0, "concept", reason::missing()});
  } else if (concept->empty()) {
    problems.push_back({0, "concept", reason::empty()});
  } else if (std::string why = text_problem(field::concept, *concept); !why.empty()) {
    problems.push_back({0, "concept", why});
  }
  if (const std::string* subtotal = text_of("subtotal")) {
    amounts.subtotal_pence = amount("subtotal", *subtotal, parse_pence(*subtotal));
  } else {
    problems.push_back({0, "subtotal", reason::missing()});
  }
  const std::string* vat = text_of("total_vat");
  const std::string* rate = text_of("vat_rate");
  if (vat && rate) {
    problems.push_back({0, "", reason::vat_amount_and_rate()});
  } else if (vat) {
    amounts.vat_pence = amount("total_vat", *vat, parse_pence(*vat));
    // The amount given stands and the rate is derived from it; below it is the other way round, so
    // -525 pence at 2000 basis points gives -105 of VAT.
    amounts.rate_basis_points = rate_of(amounts.subtotal_pence, amounts.vat_pence);
  } else if (rate) {
    amounts.rate_basis_points = amount("vat_rate", *rate, parse_rate(*rate));
    amounts.vat_pence = vat_from_rate(amounts.subtotal_pence, *amounts.rate_basis_points);
  } else {
    problems.push_back({0, "", reason::vat_amount_missing()});
  }
}

}  // namespace

const std::vector<std::string>& invoice_keys() {
  static const std::vector<std::string> keys = {
      "issue_date",    "due_date",  "client_ref", "cli_addr1", "cli_addr2", "cli_addr3", "file_tag",
      "buyer_country", "tax_point", "buyer_ref",  "order_ref", "note",      "town",      "postcode",
      "client",        "buyer_endpoint"};
  return keys;
}

const std::vector<std::string>& old_form_keys() {
  static const std::vector<std::string> keys = {"concept", "subtotal", "total_vat", "vat_rate"};
  return keys;
}

invoice_request build_request(const std::map<std::string, std::string>& invoice_texts,
                              const std::optional<std::vector<line_texts>>& lines,
                              std::vector<line_problem>& problems) {
  invoice_request request;
  for (const auto& [key, text] : invoice_texts) {
    bool old_form = false;
    for (const std::string& old_key : old_form_keys()) old_form = old_form || key == old_key;
    if (!old_form) request.fields[key] = text;
    // An old-form key is kept out of `fields` on both routes, but is a fault just when lines are
    // given too.
    if (old_form && lines) problems.push_back({0, key, reason::only_without_lines()});
  }
  if (lines) {
    // Lines are numbered from 1 because 0 marks a problem of the invoice itself.
    for (std::size_t i = 0; i < lines->size(); ++i) request.lines.push_back(read_line((*lines)[i], i + 1, problems));
    return request;
  }
  invoice_amounts amounts;
  read_old_form(invoice_texts, amounts, problems);
  auto concept = invoice_texts.find("concept");
  request.lines.push_back(one_line(concept == invoice_texts.end() ? "" : concept->second, amounts));
  return request;
}

}  // namespace qalo::invoice_tool
