#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/io/result.h"

// The entries of the invoice numbers a user names, as the ledger holds them.
namespace qalo::invoice_tool {

// What the ledger holds of the numbers asked for: the first issued (not
// void) entry of each, and those it holds only as void; and the summary of
// its reading, which tells a line a stopped run cut off.
struct asked_entries {
  std::map<std::uint64_t, issued_invoice> issued;
  std::set<std::uint64_t> void_only;
  ledger_summary ledger;
};

// The entries of `numbers` in `store`'s ledger, read a line at a time; a
// number it does not hold is in neither set. Fails with why the ledger
// could not be read.
result<asked_entries> issued_entries(const home_store& store, const std::vector<std::uint64_t>& numbers);

}  // namespace qalo::invoice_tool
