/*
 * Sorts the asked numbers found in one pass over the ledger into issued and void; which are void
 * only is settled after the pass, since an issued entry may come after a void one of its number.
 */
#include "qalo-invoice/home/asked_entries.h"

#include <utility>

namespace qalo::invoice_tool {

result<asked_entries> issued_entries(const home_store& store, const std::vector<std::uint64_t>& numbers) {
  asked_entries found;
  std::set<std::uint64_t> voided;
  // A set, so a number asked for twice is looked up once.
  const std::set<std::uint64_t> wanted(numbers.begin(), numbers.end());
  result<ledger_summary> read = store.read_entries([&](std::size_t, issued_invoice& entry) {
    const std::uint64_t number = entry.record.id;
    if (wanted.count(number) == 0) return;
    if (entry.is_void()) {
      voided.insert(number);
    } else if (found.issued.count(number) == 0) {
      found.issued.emplace(number, std::move(entry));
    }
  });
  if (!read.ok()) return failed{read.error()};
  found.ledger = std::move(read).value();
  for (std::uint64_t number : voided) {
    if (found.issued.count(number) == 0) found.void_only.insert(number);
  }
  return found;
}

}  // namespace qalo::invoice_tool
