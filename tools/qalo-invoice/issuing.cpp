/*
 * Closes a filled record, appends its ledger line and renders it, in that order, returning at the
 * first failure. The number and path are stored as soon as close() succeeds, so a later failure
 * still tells which invoice it concerns. open_home() has to succeed first, as it sets the home the
 * record is issued from.
 */
#include "qalo-invoice/issuing.h"

#include <sstream>

#include "qalo-invoice/files.h"
#include "qalo-invoice/ledger.h"
#include "qalo-invoice/messages.h"

namespace qalo::invoice_tool {

bool open_home(const std::string& home, std::ostream& err) {
  if (qalo::bz::invoice::init(home)) return true;
  report(err, "set up the invoice home with 'qalo-invoice init " + home + "'");
  return false;
}

issue_outcome issue_invoice(qalo::bz::invoice& record, const std::string& ledger, render_mode mode) {
  issue_outcome outcome;
  std::string refusal = record.close();
  if (!refusal.empty()) {
    std::istringstream lines(refusal);
    for (std::string line; std::getline(lines, line);) outcome.problems.push_back("invoice not issued: " + line);
    return outcome;
  }
  outcome.number = record.id;
  bool pdf = mode == render_mode::pdf;
  outcome.path = record.outbox_path(pdf ? ".pdf" : ".svg");
  std::string number = std::to_string(record.id);

  // The append comes before rendering, so a failed render leaves an invoice that the ledger
  // already holds; ok stays false on either failure.
  std::string failure = append_whole(ledger, ledger_line(record));
  if (!failure.empty()) {
    outcome.problems.push_back(failure + "; invoice " + number + " is issued but not in the ledger");
    return outcome;
  }
  if (!(pdf ? record.generate_pdf() : record.generate_svg())) {
    outcome.problems.push_back("invoice " + number + " is issued and in the ledger, but its " +
                               (pdf ? "PDF" : "SVG") + " was not made");
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

}  // namespace qalo::invoice_tool
