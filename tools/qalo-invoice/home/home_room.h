#pragma once
#include <cstddef>
#include <string>

#include "qalo-invoice/home/home_paths.h"

// The room on the invoice home's disk, asked before each number is given
// out, so that a full disk stops a run before it counts an invoice.
namespace qalo::invoice_tool {

// The least room an invoice's files are given before it is numbered, what
// one page takes: its SVG, its PDF, its e-invoice XML, and the temporaries
// they are written as (the converter's PDF and the PDF with the XML
// attached are both on disk for a moment). Measured with the tool's
// template: about 33 KB for a usual invoice (PDF 24 KB, SVG and XML 5 KB
// each), up to 98 KB with a few hundred different CJK characters, whose
// glyphs go into the PDF; so about 190 KB at the peak, and 256 KiB with a
// margin. An invoice of more pages is given more (files_room()).
constexpr unsigned long long invoice_files_bytes = 256 * 1024;

// Whether the file system of the invoice home has room for a ledger line of
// `bytes` bytes, a new counter file and the invoice's `files` bytes, beside
// the `held` bytes kept for `held_invoices` other invoices numbered and not
// yet rendered (of a batch); the problem, or "": "HOME/invoice: No space
// left on device (F KiB free; an invoice and its files need N KiB)", with
// ", beside M KiB for K other invoices not yet rendered" before the ")"
// when K is not 0.
std::string room_problem(const home_paths& paths, std::size_t bytes, unsigned long long files = invoice_files_bytes,
                         unsigned long long held = 0, std::size_t held_invoices = 0);

}  // namespace qalo::invoice_tool
