#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/seller/profile.h"
#include "qalo-invoice/page/text_fit.h"

namespace qalo::invoice_tool {

// The tool's own template tokens, each "<:NAME:>" with its raw value (the
// renderer escapes values for XML); the tokens are listed in
// docs/template-tokens.md.
using tool_tokens = std::vector<std::pair<std::string, std::string>>;

// What the page of a credit note shows instead of an invoice's: the title
// CREDIT NOTE, its number labelled as a credit note's, no due date, and for
// payment only `terms`, which say how it is settled (no account, no
// reference to pay with: nothing is asked for).
struct credit_page {
  std::string terms;
};

// Fills the tool's tokens for `record` (its text fields; `id` when closed)
// from the seller `profile` and `amounts`. The seller, client, description
// and payment texts are packed into their blocks by fit_block(): a text
// that is empty takes no line and leaves no label, and a text that does not
// fit even at the block's smallest size is refused, naming the field
// (fit_block()'s failure). The rate is looked up with rate_of() when none is
// given. The page's tokens are those of concept_page_tokens(): the template's
// concept block shown, its line table hidden. The heading's tokens are an
// invoice's, or with `credit` a credit note's (<:TITLE:>, <:NUMBER_LABEL:>,
// <:DUE_DISPLAY:>). The dates, and the due date in the payment terms, are
// printed in the profile's date_format (shown_date()).
result<tool_tokens> make_tool_tokens(const seller_profile& profile, const qalo::bz::invoice& record,
                                     const invoice_amounts& amounts, const credit_page* credit = nullptr);

// The texts of the payment block, in its order, for `record` from the
// profile `p`: the account and bank lines, the terms with their due date,
// and the payment reference (the number, once closed). Empty texts stay in
// the list; fit_block() gives them no line. With `credit`, its terms alone.
std::vector<block_item> payment_items(const seller_profile& p, const qalo::bz::invoice& record,
                                      const credit_page* credit = nullptr);

}  // namespace qalo::invoice_tool
