#pragma once
#include "invoice/invoice.h"

namespace qalo::bench {

// A typical closed invoice: two dates, a 20-byte client reference, three
// address lines and a 200-byte concept.
bz::invoice sample_record();

}  // namespace qalo::bench
