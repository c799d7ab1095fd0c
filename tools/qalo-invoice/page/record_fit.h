#pragma once
#include <string>

#include "invoice/invoice.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/seller/profile.h"

// Whether an invoice's texts fit the tool's template, asked before it is
// numbered so that a number is never given to a page that cannot be made.
namespace qalo::invoice_tool {

// Why the record's texts and the seller `profile` would not fit the tool's
// template once numbered, or "": make_tool_tokens()'s refusal, e.g.
// "concept: too long to fit the description (6 lines of 114 mm)". The
// payment reference is taken at its widest, so any number fits.
std::string fit_problem(const seller_profile& profile, const qalo::bz::invoice& record,
                        const invoice_amounts& amounts);

}  // namespace qalo::invoice_tool
