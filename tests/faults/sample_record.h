#pragma once
#include "invoice/invoice.h"

namespace qalo::faults {

// A record that close() accepts, with plain printable texts.
qalo::bz::invoice complete_record();

}  // namespace qalo::faults
