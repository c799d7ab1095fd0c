#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "qalo-invoice/input/batch_file.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/ledger_scan.h"

namespace qalo::invoice_tool {

// The ledger's record of a batch's lines: for each line of the file (as
// batch_origins numbers them), the last issued (not void) entry that holds
// it, or none. An entry holds a line when its tags batch, key and seq are
// the batch's identity and the line's key and occurrence. An entry that an
// older version wrote (batch=H line=N, no key, H being batch_hash() of the
// whole file's bytes) holds line N of a file whose bytes hash to
// `whole_file_hash`, so an unchanged file resumes as it did.
std::vector<std::optional<ledger_entry>> earlier_entries(const ledger_scan& ledger, const batch_origins& origins,
                                                         const std::string& whole_file_hash);

// Whether the files of the issued entry are missing from the outbox of
// qalo::bz::invoice::homedir: its PDF (or its SVG, when its out tag says
// svg), or its e-invoice XML when it was issued with one. So it was
// numbered but its rendering did not finish (a kill, a failed converter).
bool files_missing(const ledger_entry& entry);

}  // namespace qalo::invoice_tool
