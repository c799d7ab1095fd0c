/*
 * Turns a map of VAT amounts into one word of text and back. The reader rests on the writer: it
 * rebuilds the text from what it parsed and accepts only an exact match.
 */
#include "qalo-invoice/input/vat_by_rate.h"

#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {

std::string vat_by_rate_text(const vat_by_rate& amounts) {
  std::string text;
  for (auto at = amounts.rbegin(); at != amounts.rend(); ++at) {
    // The map is in ascending order, so walking it backwards puts the highest rate first.
    text += (text.empty() ? "" : ",") + rate_text(at->first) + ":" + pence_text(at->second);
  }
  return text;
}

result<vat_by_rate> read_vat_by_rate(std::string_view text) {
  const failed refused{"is not RATE:VAT, ... as the tool writes them"};
  vat_by_rate amounts;
  // The bound is <= so that "" and the empty item after a trailing comma are still looked at, and
  // refused for lacking a colon.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(start, end - start);
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) return refused;
    result<std::int64_t> rate = parse_rate(item.substr(0, colon));
    result<std::int64_t> vat = parse_pence(item.substr(colon + 1));
    if (!rate.ok() || !vat.ok() || vat.value() < 0) return refused;
    amounts[rate.value()] = vat.value();
    start = end + 1;
  }
  // One form only: each rate once, in order, every figure as written.
  if (vat_by_rate_text(amounts) != text) return refused;
  return amounts;
}

}  // namespace qalo::invoice_tool
