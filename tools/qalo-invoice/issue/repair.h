#pragma once
#include <string>
#include <vector>

#include "qalo-invoice/home/home_check.h"
#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/store.h"

namespace qalo::invoice_tool {

// Mends what can be mended of what check_home() found, as fault_kind says,
// on a home whose lock the caller holds, through its `store`; `paths` is
// where the invoices rendered again go (the outbox): the counter, a missing line end,
// void entries, stray temporaries, and invoices rendered again from what
// they were issued with. Returns one line per action, "repaired: WHAT" or
// "not repaired: WHAT: WHY". Lines to tell beside them (an invoice rendered
// again with today's profile, see issued_source()) go to `warnings` when
// given.
std::vector<std::string> repair_home(home_store& store, const home_paths& paths, const home_state& state,
                                     std::vector<std::string>* warnings = nullptr);

}  // namespace qalo::invoice_tool
