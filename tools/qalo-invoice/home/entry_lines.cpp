#include "qalo-invoice/home/entry_lines.h"

#include <cmath>

#include "qalo-invoice/input/lines_text.h"

namespace qalo::invoice_tool {

invoice_amounts entry_amounts(const ledger_entry& entry) {
  invoice_amounts amounts;
  amounts.subtotal_pence = std::llround(entry.record.subtotal * 100);
  amounts.vat_pence = std::llround(entry.record.total_vat * 100);
  if (std::string text = entry.tag(tags::vat_rate); !text.empty()) {
    result<std::int64_t> rate = parse_rate(text);
    if (rate.ok()) amounts.rate_basis_points = rate.value();
  }
  return amounts;
}

result<std::vector<invoice_line>> lines_of(const ledger_entry& entry) {
  auto given = entry.tags.find(tags::lines);
  if (given == entry.tags.end()) {
    return std::vector<invoice_line>{one_line(entry.record.concept, entry_amounts(entry))};
  }
  result<std::vector<invoice_line>> lines = read_lines_text(given->second);
  if (!lines.ok()) return failed{"invoice " + std::to_string(entry.record.id) + ": " + lines.error()};
  return lines;
}

result<vat_by_rate> vat_left_of(const ledger_entry& entry) {
  auto given = entry.tags.find(tags::vat_left);
  if (given == entry.tags.end()) return vat_by_rate{};
  result<vat_by_rate> amounts = read_vat_by_rate(given->second);
  if (!amounts.ok()) return failed{"invoice " + std::to_string(entry.record.id) + ": vat_left: " + amounts.error()};
  return amounts;
}

}  // namespace qalo::invoice_tool
