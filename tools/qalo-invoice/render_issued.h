#pragma once
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/preflight.h"

namespace qalo::invoice_tool {

struct render_result {
  bool ok = false;
  std::string library_lines;          // the library's diagnostics, each ending in "\n"
  std::vector<std::string> problems;  // the tool's lines, without line ends
};

// Renders one numbered invoice into its home's outbox: the PDF (and the SVG
// it is made from), or the SVG alone with render_mode::svg_only. On failure
// the one problem is "invoice N is issued and in the ledger, but its PDF was
// not made" (SVG with svg_only). Like the library's renderers, it may run in
// one thread of a process at a time.
render_result render_issued(const qalo::bz::invoice& record, render_mode mode);

}  // namespace qalo::invoice_tool
