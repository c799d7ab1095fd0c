/*
 * Turns a ledger entry back into a record and its amounts, and from them renders the invoice's
 * file again. render_issued() builds the tokens from both and stops before the library is called
 * if they carry an error. Otherwise the library writes the PDF or the SVG, and its lines go into
 * the outcome.
 */
#include "qalo-invoice/render_issued.h"

#include <cmath>

#include "qalo-invoice/money.h"

namespace qalo::invoice_tool {

using qalo::bz::invoice;

invoice renderable(const ledger_entry& entry) {
  invoice record = entry.record;
  record.file_tag = entry.tag("tag");
  record.cli_addr1 = entry.tag("addr1");
  record.cli_addr2 = entry.tag("addr2");
  record.cli_addr3 = entry.tag("addr3");
  record.total = record.subtotal + record.total_vat;
  return record;
}

invoice_amounts amounts_of(const ledger_entry& entry) {
  invoice_amounts amounts;
  // The ledger keeps every amount exactly, and the tool wrote whole pence.
  amounts.subtotal_pence = std::llround(entry.record.subtotal * 100);
  // Rounding matters here: 0.29 * 100 is 28.999999999999996 in a double, which a cast would cut to
  // 28.
  amounts.vat_pence = std::llround(entry.record.total_vat * 100);
  if (std::string text = entry.tag("vat_rate"); !text.empty()) {
    rate_result rate = parse_rate(text);
    // A rate that cannot be parsed is no error: the field keeps its default.
    if (rate.error.empty()) amounts.rate_basis_points = rate.basis_points;
  }
  return amounts;
}

render_mode mode_of(const ledger_entry& entry) {
  return entry.tag("out") == "svg" ? render_mode::svg_only : render_mode::pdf;
}

render_outcome render_issued(const ledger_entry& entry, const seller_profile& profile, const std::string& home,
                             render_mode mode) {
  render_outcome outcome;
  invoice record = renderable(entry);
  // A static of the library, so it holds for every render in this process.
  invoice::homedir = home + "/invoice";
  const bool pdf = mode == render_mode::pdf;
  // Set before anything is written, so a path alone does not mean success; look at ok.
  outcome.path = record.outbox_path(pdf ? ".pdf" : ".svg");
  tool_tokens tokens = make_tool_tokens(profile, record, amounts_of(entry));
  if (!tokens.error.empty()) {
    outcome.problems.push_back("invoice " + std::to_string(record.id) + ": " + tokens.error);
    return outcome;
  }
  outcome.ok = pdf ? record.generate_pdf(tokens.tokens, outcome.library_lines)
                   : record.generate_svg(tokens.tokens, outcome.library_lines);
  return outcome;
}

}  // namespace qalo::invoice_tool
