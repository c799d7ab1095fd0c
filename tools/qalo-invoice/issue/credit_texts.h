#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/page/tool_tokens.h"

// What a credit note says of the invoice it credits, on its page and in
// its e-invoice alike.
namespace qalo::invoice_tool {

// The number of the invoice a credit note credits, "" for none.
std::string credited_number(const issued_invoice& entry);

// "Credits invoice 16672 of 2026-12-01: REASON", of a credit note's entry
// (what it credits), the date as shown_date(date_format) prints it.
std::string credits_text(const issued_invoice& entry, std::string_view date_format);

// How a credit note is settled, its payment terms: "Nothing to pay: set
// against invoice 16672, or refunded where it is paid already".
std::string credit_terms(const issued_invoice& entry);

// The page of a credit note's entry (its terms); none for any other entry.
std::optional<credit_page> credit_page_of(const issued_invoice& entry);

}  // namespace qalo::invoice_tool
