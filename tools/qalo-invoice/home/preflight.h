#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/input/field_checks.h"
#include "qalo-invoice/input/fields.h"
#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/render_mode.h"
#include "qalo-invoice/seller/profile.h"
#include "qalo-invoice/page/tool_tokens.h"

// The checks made before an invoice number is given out, so that whatever
// can be refused is refused while nothing is counted yet. New fields and new
// home files add their checks here.
namespace qalo::invoice_tool {

// What close() would refuse in a filled record, each as "invalid NAME" in
// close()'s order; the amounts are checked here (zero, NaN, infinite) since
// the texts were checked when they were filled.
std::vector<std::string> close_problems(const qalo::bz::invoice& record);

// Why the record's texts and the seller `profile` would not fit the tool's
// template once numbered, or "": make_tool_tokens()'s refusal, e.g.
// "concept: too long to fit the description (6 lines of 114 mm)". The
// payment reference is taken at its widest, so any number fits.
std::string fit_problem(const seller_profile& profile, const qalo::bz::invoice& record,
                        const invoice_amounts& amounts);

// The invoice home's own checks, made under the home's lock before the
// first number of a run:
// - HOME/invoice/template.svg exists, is not empty and, with its tokens
//   filled, is well-formed XML;
// - the outbox exists or can be made, and a file can be created in it;
// - with render_mode::pdf, rsvg-convert is an executable file on PATH;
// - the ledger is a regular file that can be appended to.
// Each problem is one line, e.g. "PATH: No such file or directory".
std::vector<std::string> home_problems(const home_paths& paths, render_mode mode);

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

// The path of the executable `name` found on PATH, or "".
std::string find_on_path(const std::string& name);

// Whether `text` is well-formed XML; the parser's first complaint otherwise
// ("line L: MESSAGE"), or "" when it is.
std::string xml_problem(const std::string& text);

// Readies the XML parser once for xml_problem() from several threads at
// once; called before they start.
void prepare_xml_threads();

}  // namespace qalo::invoice_tool
