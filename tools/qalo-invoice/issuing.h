#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "invoice/invoice.h"

namespace qalo::invoice_tool {

// Runs the library's init() for `home`. On failure the library has written
// why; this adds "qalo-invoice: set up the invoice home with 'qalo-invoice
// init HOME'" and returns false.
bool open_home(const std::string& home, std::ostream& err);

// What is rendered once an invoice is issued.
enum class render_mode { pdf, svg_only };

struct issue_outcome {
  bool ok = false;  // closed, in the ledger and rendered
  std::uint64_t number = 0;           // set once closed
  std::string path;                   // the PDF (or SVG) path once closed
  std::vector<std::string> problems;  // one line each, without line ends
};

// Issues a filled record from the invoice home that open_home() set, and
// stops at the first step that fails:
// 1. close() it; each line of a refusal becomes "invoice not issued: LINE";
// 2. append its ledger line to `ledger`; a failure gives "LEDGER: REASON;
//    invoice N is issued but not in the ledger";
// 3. render it; a failure gives "invoice N is issued and in the ledger, but
//    its PDF was not made" (SVG with svg_only), after the library's lines.
issue_outcome issue_invoice(qalo::bz::invoice& record, const std::string& ledger, render_mode mode);

}  // namespace qalo::invoice_tool
