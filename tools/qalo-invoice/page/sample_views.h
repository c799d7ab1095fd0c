#pragma once
#include <cstddef>

#include "invoice/invoice.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/page/invoice_view.h"
#include "qalo-invoice/seller/profile.h"

// Invoices with lines for the tests and the benchmarks, built as the tool
// shows them.
namespace qalo::invoice_tool::samples {

// A joiner's week: labour, skirting, screws at 5% off, materials at 20% and
// a child's car seat at 5%.
invoice_view joiner_week();

// `lines` lines, line k described "Line k of the refit ..." (k from 1,
// three digits) with its own quantity, unit price and net, all at 20%.
invoice_view many_lines(std::size_t lines);

// The seller the samples are issued by, with payment details.
seller_profile sample_seller();

// A numbered record (16671) with the client filled in, and its amounts.
qalo::bz::invoice sample_invoice();
invoice_amounts sample_amounts();

}  // namespace qalo::invoice_tool::samples
