#pragma once
#include <cstddef>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// How many pages the issued invoice `entry` of the home `paths` was
// rendered as, told without rendering: one for an entry without lines; for
// one with lines, as make_invoice_pages() lays its entry_view() out with
// the template it was issued with (issued_source()), so that check and
// rendering count alike. Fails, with the reason, when its lines or its
// snapshots cannot be read, or its pages cannot be laid out.
result<std::size_t> issued_pages(const ledger_entry& entry, const home_paths& paths);

}  // namespace qalo::invoice_tool
