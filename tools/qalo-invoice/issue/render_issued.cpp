#include "qalo-invoice/issue/render_issued.h"

#include <cmath>

#include "einvoice/writers.h"
#include "qalo-invoice/home/library_statics.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/seller/line_pages.h"
#include "qalo-invoice/seller/tool_tokens.h"

namespace qalo::invoice_tool {

using qalo::bz::invoice;

invoice_amounts amounts_of(const ledger_entry& entry) {
  invoice_amounts amounts;
  // The ledger keeps every amount exactly, and the tool wrote whole pence.
  amounts.subtotal_pence = std::llround(entry.record.subtotal * 100);
  amounts.vat_pence = std::llround(entry.record.total_vat * 100);
  if (std::string text = entry.tag(tags::vat_rate); !text.empty()) {
    result<std::int64_t> rate = parse_rate(text);
    if (rate.ok()) amounts.rate_basis_points = rate.value();
  }
  return amounts;
}

render_mode mode_of(const ledger_entry& entry) {
  return entry.tag(tags::out) == "svg" ? render_mode::svg_only : render_mode::pdf;
}

namespace {

// Both forms of render_issued(): `pages` made from the record once it is
// renderable.
template <typename make_pages>
invoice_outcome render_pages(const ledger_entry& entry, const render_source& source, const home_paths& paths,
                             render_mode mode, make_pages pages_of) {
  invoice_outcome outcome;
  invoice record = renderable(entry);
  point_at(paths);
  outcome.path = record.outbox_path(mode == render_mode::pdf ? ".pdf" : ".svg");
  result<std::vector<page_tokens>> pages = pages_of(record);
  if (!pages.ok()) {
    outcome.problems.push_back("invoice " + std::to_string(record.id) + ": " + pages.error());
    return outcome;
  }
  // Made first: what cannot carry its e-invoice is not rendered at all.
  result<einvoice_texts> einvoice = einvoice_of(ledger_entry{record, entry.tags}, source.profile);
  if (!einvoice.ok()) {
    outcome.einvoice_error = einvoice.error();
    return outcome;
  }
  return render_staged(record, pages.value(), source.template_svg, einvoice.value(), paths, mode);
}

}  // namespace

invoice_outcome render_issued(const ledger_entry& entry, const render_source& source, const home_paths& paths,
                             render_mode mode) {
  return render_pages(entry, source, paths, mode, [&](const invoice& record) -> result<std::vector<page_tokens>> {
    result<tool_tokens> tokens = make_tool_tokens(source.profile, record, amounts_of(entry));
    if (!tokens.ok()) return failed{tokens.error()};
    return std::vector<page_tokens>{tokens.value()};
  });
}

invoice_outcome render_issued(const ledger_entry& entry, const render_source& source, const home_paths& paths,
                             render_mode mode, const invoice_view& view) {
  return render_pages(entry, source, paths, mode, [&](const invoice& record) {
    return make_invoice_pages(source.profile, record, amounts_of(entry), view, source.template_svg);
  });
}

result<einvoice_texts> einvoice_of(const ledger_entry& entry, const seller_profile& profile) {
  einvoice_texts made;
  einvoice_syntax syntax = parse_einvoice_syntax(entry.tag(tags::einvoice)).value_or(einvoice_syntax::none);
  if (syntax == einvoice_syntax::none) return made;
  std::optional<std::int64_t> rate = entry_rate(entry);
  if (!rate) return failed{"the VAT is not an exact VAT rate of the subtotal"};
  result<einvoice::document> doc = document_for(entry.record, profile, *rate, entry.tag(tags::buyer_country));
  if (!doc.ok()) return failed{doc.error()};
  result<std::string> cii = einvoice::to_cii(doc.value());
  if (!cii.ok()) return failed{"e-invoice: " + cii.error()};
  made.cii = cii.value();
  if (syntax == einvoice_syntax::ubl) {
    result<std::string> ubl = einvoice::to_ubl(doc.value());
    if (!ubl.ok()) return failed{"e-invoice: " + ubl.error()};
    made.xml = ubl.value();
  } else {
    made.xml = cii.value();
  }
  made.wanted = true;
  return made;
}

}  // namespace qalo::invoice_tool
