#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// The invoice numbers an outbox file's name may hold: each run of digits
// between two '_' after "invoice_" that is past the library's base number.
// A tag or a due date may hold such a run too, so one name can give more
// than one.
std::vector<std::uint64_t> numbers_in_name(const std::string& name);

// Whether the outbox of the home at `paths` holds a file whose name holds
// `number` (numbers_in_name()), as one rendered for that invoice does; an
// outbox that does not exist holds none. Fails, with the reason, when the
// outbox cannot be read.
result<bool> outbox_holds(const home_paths& paths, std::uint64_t number);

}  // namespace qalo::invoice_tool
