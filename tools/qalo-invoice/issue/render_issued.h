#pragma once
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/render_mode.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/page/invoice_view.h"
#include "qalo-invoice/seller/profile.h"
#include "qalo-invoice/issue/render_stage.h"

namespace qalo::invoice_tool {


// The entry's amounts in pence as its page shows them (a credit note's
// positive, though its ledger line holds their negatives), and the rate of
// its vat_rate tag when it has a readable one.
invoice_amounts amounts_of(const issued_invoice& entry);

// The record of `entry` as its page shows it: renderable(), with a credit
// note's amounts positive.
qalo::bz::invoice shown_record(const issued_invoice& entry);

// Renders the issued invoice `entry` (a closed, non-void ledger entry) of
// the invoice home `paths` into its outbox, from `source` (what it was
// issued with, see issued_source()): the template filled with the library's
// tokens and the tool's (make_tool_tokens() of the source's profile and the
// entry; a credit note's page as credit_page_of() says), then, with render_mode::pdf, the PDF, and when the entry's
// einvoice tag names a syntax, its e-invoice (einvoice_of()), all through
// render_staged(), so that only whole, checked files reach their final
// names. Touches neither the counter nor the ledger. Points invoice::homedir
// at the home's (point_at()). A text that does not fit gives the problem "invoice N:
// FIELD: too long to fit ..." and nothing is written; a failure of the
// library gives its lines; an e-invoice that cannot be made sets
// einvoice_error before anything is rendered (ok stays false). With a
// `stage`, the rendering reuses it (render_staged() in a render_stage);
// without one it has a stage of its own.
invoice_outcome render_issued(const issued_invoice& entry, const render_source& source, const home_paths& paths,
                             render_mode mode, render_stage* stage = nullptr);

// render_issued() of an invoice with lines, shown as `view`: its pages
// from make_invoice_pages() (the source's template decides whether there is
// a line table), all rendered by the pages' render_staged(). A view that
// does not fit gives the problem "invoice N: ..." as a text does.
invoice_outcome render_issued(const issued_invoice& entry, const render_source& source, const home_paths& paths,
                             render_mode mode, const invoice_view& view, render_stage* stage = nullptr);

// The tokens of each page render_issued() renders `entry` with from
// `source`, in page order: one page for an entry without lines, the pages
// of its entry_view() for one with lines. Fails as the rendering would,
// with the reason (without "invoice N: ").
result<std::vector<page_tokens>> entry_pages(const issued_invoice& entry, const render_source& source);

// The mode an entry was rendered in: svg_only when its out tag says svg,
// pdf otherwise (older lines do not say).
render_mode mode_of(const issued_invoice& entry);

// The e-invoice of an issued ledger entry, whose record has all its fields
// (addresses and file tag included), in the syntax of its einvoice tag
// (none wanted without one) from `profile`: entry_document(), so from its
// lines when it has them and else at entry_rate(), the buyer's country
// from the entry's buyer_country tag (the profile's when absent); fails
// with the reason.
result<einvoice_texts> einvoice_of(const issued_invoice& entry, const seller_profile& profile);

}  // namespace qalo::invoice_tool
