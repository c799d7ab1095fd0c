#include "qalo-invoice/render_issued.h"

namespace qalo::invoice_tool {

render_result render_issued(const qalo::bz::invoice& record, render_mode mode) {
  render_result result;
  const bool pdf = mode == render_mode::pdf;
  result.ok = pdf ? record.generate_pdf(result.library_lines) : record.generate_svg(result.library_lines);
  if (!result.ok) {
    result.problems.push_back("invoice " + std::to_string(record.id) + " is issued and in the ledger, but its " +
                              (pdf ? "PDF" : "SVG") + " was not made");
  }
  return result;
}

}  // namespace qalo::invoice_tool
