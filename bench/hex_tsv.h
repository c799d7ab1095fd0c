#pragma once
#include <iosfwd>

#include "invoice/invoice.h"

// Another text form a caller might pick for the same fields as the record's
// own: one line of tab-separated fields, the strings hex-encoded, the numbers
// in their shortest exact decimal form.
namespace qalo::bench::hex_tsv {

void write(std::ostream& os, const bz::invoice& r);
// False when the line is missing or malformed; `r` is then unusable.
bool read(std::istream& is, bz::invoice& r);

}  // namespace qalo::bench::hex_tsv
