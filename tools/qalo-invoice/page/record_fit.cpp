/*
 * Tries out the page's tokens on a copy of the record and keeps just the error.
 */
#include "qalo-invoice/page/record_fit.h"

#include <cstdint>
#include <limits>

#include "qalo-invoice/page/tool_tokens.h"

namespace qalo::invoice_tool {

std::string fit_problem(const seller_profile& profile, const qalo::bz::invoice& record,
                        const invoice_amounts& amounts) {
  qalo::bz::invoice numbered = record;
  numbered.closed = true;
  // The largest 64-bit id prints 20 digits, the most any id takes.
  numbered.id = std::numeric_limits<std::uint64_t>::max();
  return make_tool_tokens(profile, numbered, amounts).error();
}

}  // namespace qalo::invoice_tool
