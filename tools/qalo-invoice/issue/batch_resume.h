#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "qalo-invoice/input/batch_file.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/ledger_index.h"
#include "qalo-invoice/issue/batch_input.h"

namespace qalo::invoice_tool {

// Where the ledger, as `index` holds it, records data line `line` of
// `input`: the last issued (not void) entry that holds it, or none. An entry
// holds a line when its tags batch, key and seq are the batch's identity and
// the line's key and occurrence. An entry that an older version wrote
// (batch=H line=N, no key, H being batch_hash() of the whole file's bytes)
// holds line N of a file whose bytes hash to input.whole_file_hash, so an
// unchanged file resumes as it did; of an entry of each form, the later in
// the ledger.
std::optional<ledger_place> earlier_place(const ledger_index& index, const batch_input& input,
                                          const batch_line& line);

// Whether the files of the issued entry are missing from the outbox of
// qalo::bz::invoice::homedir: its PDF (or its SVG, when its out tag says
// svg), or its e-invoice XML when it was issued with one. So it was
// numbered but its rendering did not finish (a kill, a failed converter).
bool files_missing(const issued_invoice& entry);

}  // namespace qalo::invoice_tool
