#pragma once
#include <string>
#include <vector>

#include "invoice/invoice.h"

// The check of a filled record against what the invoice library's close()
// accepts, made before a number is given out so that close() never refuses.
namespace qalo::invoice_tool {

// What close() would refuse in a filled record, each as "invalid NAME" in
// close()'s order; the amounts are checked here (zero, NaN, infinite) since
// the texts were checked when they were filled.
std::vector<std::string> close_problems(const qalo::bz::invoice& record);

}  // namespace qalo::invoice_tool
