#pragma once

namespace qalo::invoice_tool {

// What is rendered once an invoice is issued: the PDF (with its SVG), or
// the SVG only; a ledger line's out word keeps which.
enum class render_mode { pdf, svg_only };

}  // namespace qalo::invoice_tool
