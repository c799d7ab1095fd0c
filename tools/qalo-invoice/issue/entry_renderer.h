#pragma once
#include <ostream>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/issue/render_stage.h"

// Rendering issued invoices again, as `render` does, one after another.
namespace qalo::invoice_tool {

// Renders entries of the ledger one at a time, in one staging directory
// for the run's invoices, not one each. `store`, `home`, `out` and `err`
// outlive it.
class entry_renderer {
 public:
  entry_renderer(const home_store& store, const home_paths& home, std::ostream& out, std::ostream& err)
      : store_(store), home_(home), out_(out), err_(err) {}

  // Renders `entry` (issued, not void) from what it was issued with
  // (issued_source(); never today's profile for an invoice issued with
  // another), and prints "NUMBER\tPATH" to `out`; one not rendered is
  // reported to `err` ("invoice N: its PDF was not made", or its SVG, or
  // "invoice N: its e-invoice was not made: why") and counted as failed.
  // False when standard output failed.
  bool render(const issued_invoice& entry);

  // Whether any entry was not rendered.
  bool failed() const { return failed_; }

 private:
  const home_store& store_;
  const home_paths& home_;
  std::ostream& out_;
  std::ostream& err_;
  render_stage stage_;
  bool failed_ = false;
};

}  // namespace qalo::invoice_tool
