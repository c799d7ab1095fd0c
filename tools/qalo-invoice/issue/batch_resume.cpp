/*
 * Finds out how a rerun should treat a batch line: earlier_place() looks up its ledger entry, and
 * files_missing() then checks the outbox for what that entry should have produced.
 */
#include "qalo-invoice/issue/batch_resume.h"

#include "qalo-invoice/input/content_hash.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/issue/render_issued.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

std::optional<ledger_place> earlier_place(const ledger_index& index, const batch_input& input,
                                          const batch_line& line) {
  std::uint64_t identity = 0, key = 0, whole = 0;
  std::optional<ledger_place> found;
  if (hash_value(input.identity, identity) && hash_value(line.origin.key, key)) {
    found = index.find(identity, key, line.origin.seq);
  }
  if (hash_value(input.whole_file_hash, whole)) {
    std::optional<ledger_place> older = index.find_older(whole, line.number);
    // The larger offset is the later entry and wins: a keyed one at 400 yields to an older-form
    // one at 900.
    if (older && (!found || older->offset > found->offset)) found = older;
  }
  return found;
}

bool files_missing(const issued_invoice& entry) {
  qalo::bz::invoice record = renderable(entry);
  const bool pdf = mode_of(entry) == render_mode::pdf;
  // An entry without an e-invoice syntax counts as none, so its absent XML does not make it
  // incomplete.
  const bool einvoice = entry.einvoice.value_or(einvoice_syntax::none) != einvoice_syntax::none;
  return !exists(record.outbox_path(pdf ? ".pdf" : ".svg")) || (einvoice && !exists(record.outbox_path(".xml")));
}

}  // namespace qalo::invoice_tool
