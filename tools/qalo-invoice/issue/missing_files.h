#pragma once
#include "qalo-invoice/home/issued_invoice.h"

// Whether an issued invoice's files in the outbox are all there.
namespace qalo::invoice_tool {

// Whether the files of issued (not void) `entry` want rendering again: its
// PDF (or SVG, issued without a PDF), or the e-invoice it was issued with,
// is missing from the outbox, or its PDF lacks its e-invoice.
bool files_wanted(const issued_invoice& entry);

}  // namespace qalo::invoice_tool
