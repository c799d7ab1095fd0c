#pragma once
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/ledger.h"
#include "qalo-invoice/preflight.h"
#include "qalo-invoice/profile.h"
#include "qalo-invoice/tool_tokens.h"

namespace qalo::invoice_tool {

// The record a ledger entry describes, ready to be rendered: its text form
// with the file tag and client address lines of its tags, and its total.
qalo::bz::invoice renderable(const ledger_entry& entry);

// The entry's amounts in pence, and the rate of its vat_rate tag when it
// has a readable one.
invoice_amounts amounts_of(const ledger_entry& entry);

// What rendering one issued invoice made.
struct render_outcome {
  bool ok = false;                    // every file was written
  std::string path;                   // the PDF (or, svg_only, the SVG)
  std::string library_lines;          // the library's diagnostics, each ending in "\n"
  std::vector<std::string> problems;  // the tool's lines, without line ends
};

// Renders the issued invoice `entry` (a closed, non-void ledger entry) of
// the invoice home `home` into its outbox: the home's template.svg filled
// with the library's tokens and the tool's (make_tool_tokens() of `profile`
// and the entry), then, with render_mode::pdf, the PDF beside it. Touches
// neither the counter nor the ledger. Sets invoice::homedir to the home's.
// A text that does not fit gives the problem "invoice N: FIELD: too long to
// fit ..." and nothing is written; a failure of the library gives its lines.
render_outcome render_issued(const ledger_entry& entry, const seller_profile& profile, const std::string& home,
                             render_mode mode);

// The mode an entry was rendered in: svg_only when its out tag says svg,
// pdf otherwise (older lines do not say).
render_mode mode_of(const ledger_entry& entry);

}  // namespace qalo::invoice_tool
