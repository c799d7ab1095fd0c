/*
 * Turns an issued ledger entry into page tokens and e-invoice texts, and hands both to
 * render_staged(). The two render_issued() forms differ in how they make the pages: each passes a
 * callback to render_pages(), which builds the record, calls it, makes the e-invoice and stops at
 * the first failure. entry_pages() uses the same page makers but renders nothing. Credit notes
 * change sign in both amounts_of() and shown_record(), and the two must agree, since a page is
 * made from both.
 */
#include "qalo-invoice/issue/render_issued.h"

#include "einvoice/writers.h"
#include "qalo-invoice/home/entry_lines.h"
#include "qalo-invoice/home/library_statics.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/issue/credit_texts.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/issue/lines_invoice.h"
#include "qalo-invoice/page/line_pages.h"
#include "qalo-invoice/page/tool_tokens.h"

namespace qalo::invoice_tool {

using qalo::bz::invoice;

// Only the two sums change sign; the rest stays as entry_amounts() gave it. A credit note held as
// -10000 and -2000 pence shows 10000 and 2000.
invoice_amounts amounts_of(const issued_invoice& entry) {
  invoice_amounts amounts = entry_amounts(entry);
  if (entry.is_credit_note()) {
    amounts.subtotal_pence = -amounts.subtotal_pence;
    amounts.vat_pence = -amounts.vat_pence;
  }
  return amounts;
}

// All three amounts are negated together, so that the total still matches its subtotal and VAT:
// -100, -20 and -120 become 100, 20 and 120.
invoice shown_record(const issued_invoice& entry) {
  invoice record = renderable(entry);
  if (entry.is_credit_note()) {
    record.subtotal = -record.subtotal;
    record.total_vat = -record.total_vat;
    record.total = -record.total;
  }
  return record;
}

render_mode mode_of(const issued_invoice& entry) {
  return entry.out.value_or(render_mode::pdf);
}

namespace {

// The pages of the issued invoice of lines `entry` shown as `view`, from
// its shown_record() `record`.
result<std::vector<page_tokens>> view_pages(const issued_invoice& entry, const render_source& source,
                                            const invoice_view& view, const invoice& record) {
  // The town and postcode take the address line after the last one
  // given, or follow the third.
  invoice shown = record;
  if (std::string town = town_line(entry); !town.empty()) {
    std::string* address[] = {&shown.cli_addr1, &shown.cli_addr2, &shown.cli_addr3};
    // `next` ends as the number of the last address line with text. With only the first given it
    // is 1 and the town goes into cli_addr2; with the first and third given it is 3, so the town
    // is appended to cli_addr3 and the empty second line stays empty.
    int next = 3;
    while (next > 0 && address[next - 1]->empty()) --next;
    if (next < 3) {
      *address[next] = town;
    } else {
      shown.cli_addr3 += ", " + town;
    }
  }
  // Kept in a local because make_invoice_pages() gets a pointer into it, or null when the entry
  // has no credit page.
  std::optional<credit_page> credit = credit_page_of(entry);
  return make_invoice_pages(source.profile, shown, amounts_of(entry), view, source.template_svg,
                            credit ? &*credit : nullptr);
}

// The one page of an issued invoice without lines, from its shown_record()
// `record`.
result<std::vector<page_tokens>> concept_pages(const issued_invoice& entry, const render_source& source,
                                               const invoice& record) {
  // The single page is returned as a list of one, so that render_pages() can treat it like the
  // pages of an invoice with lines.
  result<tool_tokens> tokens = make_tool_tokens(source.profile, record, amounts_of(entry));
  if (!tokens.ok()) return failed{tokens.error()};
  return std::vector<page_tokens>{tokens.value()};
}

// Both forms of render_issued(): `pages` made from the record once it is
// renderable.
template <typename make_pages>
invoice_outcome render_pages(const issued_invoice& entry, const render_source& source, const home_paths& paths,
                             render_mode mode, render_stage* stage, make_pages pages_of) {
  invoice_outcome outcome;
  invoice record = shown_record(entry);
  // Must come before outbox_path(), whose answer depends on the home directory the library points
  // at.
  point_at(paths);
  outcome.path = record.outbox_path(mode == render_mode::pdf ? ".pdf" : ".svg");
  result<std::vector<page_tokens>> pages = pages_of(record);
  if (!pages.ok()) {
    outcome.problems.push_back("invoice " + std::to_string(record.id) + ": " + pages.error());
    return outcome;
  }
  // Made first: what cannot carry its e-invoice is not rendered at all.
  result<einvoice_texts> einvoice = einvoice_of(renderable_entry(entry), source.profile);
  // Told apart from page problems: the reason goes into einvoice_error and `problems` stays empty.
  if (!einvoice.ok()) {
    outcome.einvoice_error = einvoice.error();
    return outcome;
  }
  // Without a stage, the called form makes one that lasts for this invoice only. A caller's stage
  // is left standing after a success, ready for the next invoice.
  if (stage == nullptr) return render_staged(record, pages.value(), source.template_svg, einvoice.value(), paths, mode);
  return render_staged(record, pages.value(), source.template_svg, einvoice.value(), paths, mode, *stage);
}

}  // namespace

invoice_outcome render_issued(const issued_invoice& entry, const render_source& source, const home_paths& paths,
                             render_mode mode, render_stage* stage) {
  if (!entry.lines.empty()) {
    result<invoice_view> view = entry_view(entry, source.profile.date_format);
    if (!view.ok()) {
      invoice_outcome outcome;
      outcome.problems.push_back(view.error());
      return outcome;
    }
    // The view argument selects the overload below, so this call does not recurse.
    return render_issued(entry, source, paths, mode, view.value(), stage);
  }
  // The callback captures by reference, which holds because render_pages() calls it before
  // returning.
  return render_pages(entry, source, paths, mode, stage,
                      [&](const invoice& record) { return concept_pages(entry, source, record); });
}

invoice_outcome render_issued(const issued_invoice& entry, const render_source& source, const home_paths& paths,
                             render_mode mode, const invoice_view& view, render_stage* stage) {
  return render_pages(entry, source, paths, mode, stage,
                      [&](const invoice& record) { return view_pages(entry, source, view, record); });
}

// Chooses between the two page makers by the same test as render_issued(). Change both together,
// or the tokens told here will differ from those rendered.
result<std::vector<page_tokens>> entry_pages(const issued_invoice& entry, const render_source& source) {
  const invoice record = shown_record(entry);
  if (entry.lines.empty()) return concept_pages(entry, source, record);
  result<invoice_view> view = entry_view(entry, source.profile.date_format);
  if (!view.ok()) return failed{view.error()};
  return view_pages(entry, source, view.value(), record);
}

result<einvoice_texts> einvoice_of(const issued_invoice& entry, const seller_profile& profile) {
  einvoice_texts made;
  einvoice_syntax syntax = entry.einvoice.value_or(einvoice_syntax::none);
  // No syntax is no failure: the texts go back empty with `wanted` not set, and render_staged()
  // then writes no .xml file.
  if (syntax == einvoice_syntax::none) return made;
  result<einvoice::document> doc = entry_document(entry, profile, entry.buyer_country);
  if (!doc.ok()) return failed{doc.error()};
  // Made for each syntax, since the PDF carries the CII text even when the file beside it is UBL.
  // For the plain CII syntax, `cii` and `xml` end up the same.
  result<std::string> cii = einvoice::to_cii(doc.value());
  if (!cii.ok()) return failed{"e-invoice: " + cii.error()};
  made.cii = cii.value();
  if (syntax == einvoice_syntax::ubl || syntax == einvoice_syntax::peppol) {
    // The CII in the PDF stays the plain EN 16931 one for both.
    result<std::string> ubl = einvoice::to_ubl(
        doc.value(), syntax == einvoice_syntax::peppol ? einvoice::ubl_flavour::peppol : einvoice::ubl_flavour::en16931);
    if (!ubl.ok()) return failed{"e-invoice: " + ubl.error()};
    made.xml = ubl.value();
  } else {
    made.xml = cii.value();
  }
  made.wanted = true;
  return made;
}

}  // namespace qalo::invoice_tool
