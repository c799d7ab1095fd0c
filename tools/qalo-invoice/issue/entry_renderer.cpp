/*
 * Turns a ledger entry into its files and one line of output: it finds the source, renders, passes
 * the messages on and prints the path. An entry that fails sets failed_ and still returns true, so
 * a caller can go on to the next one.
 */
#include "qalo-invoice/issue/entry_renderer.h"

#include <string>

#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {

bool entry_renderer::render(const issued_invoice& entry) {
  render_mode mode = mode_of(entry);
  result<issued_from> source = issued_source(entry, store_, home_);
  if (!source.ok()) {
    failed_ = true;
    report(err_, source.error());
    return true;
  }
  if (!source.value().warning.empty()) report(err_, source.value().warning);
  invoice_outcome outcome = render_issued(entry, source.value().source, home_, mode, &stage_);
  write_library_lines(err_, outcome.library_lines);
  for (const std::string& problem : outcome.problems) report(err_, problem);
  // Tested before ok, so that this failure is told with its own reason and not as a missing PDF or
  // SVG.
  if (!outcome.einvoice_error.empty()) {
    failed_ = true;
    report(err_, "invoice " + std::to_string(entry.record.id) + ": its e-invoice was not made: " +
                     outcome.einvoice_error);
    return true;
  }
  if (!outcome.ok) {
    failed_ = true;
    report(err_, "invoice " + std::to_string(entry.record.id) + ": its " +
                     (mode == render_mode::pdf ? "PDF" : "SVG") + " was not made");
    return true;
  }
  out_ << entry.record.id << '\t' << outcome.path << '\n';
  return output_ok(out_, err_);
}

}  // namespace qalo::invoice_tool
