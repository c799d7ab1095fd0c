#pragma once
#include "qalo-invoice/home/home_check.h"
#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// The pages the issued invoice `entry` of the home (`store` and `paths`) was rendered
// as, told without rendering: one for an entry without lines; for one with
// lines, as render_issued() lays its entry_view() out with what it was
// issued with (issued_source()), so that check and rendering count alike.
// For several pages and an entry that names its snapshots, also each
// page's SVG as it was issued (the template filled with the page's tokens,
// entry_pages()), which render_issued() writes again byte for byte;
// an entry without snapshots renders with today's profile and template,
// so its pages are only counted. Fails, with the reason, when its lines or
// its snapshots cannot be read, or its pages cannot be laid out.
result<issued_page_set> issued_pages(const issued_invoice& entry, const home_store& store, const home_paths& paths);

}  // namespace qalo::invoice_tool
