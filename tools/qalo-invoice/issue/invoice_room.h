#pragma once
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/render_mode.h"

namespace qalo::invoice_tool {

// The room the files of the numbered `entry` take on disk at the peak of
// their rendering from `source` in `mode` (render_issued()), in bytes, for
// the check made before it is numbered (room_problem()): the stage's
// template, every page's SVG, the e-invoice's XML and, with
// render_mode::pdf, the converter's PDF and its copy with the CII attached,
// both there at once. The pages and the e-invoice are made as the
// rendering makes them, each page's SVG filled as it is written, the PDF is allowed 64 KiB, 8 KiB a page and 256 bytes for
// each different character beyond ASCII (its glyph is embedded: about 100
// bytes for CJK). An entry without lines, or one whose pages or e-invoice
// cannot be made (its rendering fails before writing), is given
// invoice_files_bytes, which covers one page; no entry less than that.
unsigned long long files_room(const issued_invoice& entry, const render_source& source, render_mode mode);

}  // namespace qalo::invoice_tool
