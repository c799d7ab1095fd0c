#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/fields.h"
#include "qalo-invoice/profile.h"
#include "qalo-invoice/tool_tokens.h"

// The checks made before an invoice number is given out, so that whatever
// can be refused is refused while nothing is counted yet. New fields and new
// home files add their checks here.
namespace qalo::invoice_tool {

// The most bytes a text field may hold.
std::size_t field_limit(field id);

// Why the text of a field cannot go on an invoice, or "" when it can: it
// must be valid UTF-8 without control bytes (U+0000 to U+001F, U+007F) and
// at most field_limit() bytes long. The reasons: "holds a NUL byte", "holds
// the control byte 0xNN", "is not valid UTF-8", "is longer than N bytes".
std::string text_problem(field id, std::string_view text);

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

// What is rendered once an invoice is issued.
enum class render_mode { pdf, svg_only };

// The invoice home's own checks, made under the home's lock before the
// first number of a run:
// - HOME/invoice/template.svg exists, is not empty and, with its tokens
//   filled, is well-formed XML;
// - the outbox exists or can be made, and a file can be created in it;
// - with render_mode::pdf, rsvg-convert is an executable file on PATH;
// - the ledger is a regular file that can be appended to.
// Each problem is one line, e.g. "PATH: No such file or directory".
std::vector<std::string> home_problems(const std::string& home, render_mode mode);

// Whether the file system of the invoice home has room for a ledger line of
// `bytes` bytes and a new counter file; the problem, or "".
std::string room_problem(const std::string& home, std::size_t bytes);

// The path of the executable `name` found on PATH, or "".
std::string find_on_path(const std::string& name);

// Whether `text` is well-formed XML; the parser's first complaint otherwise
// ("line L: MESSAGE"), or "" when it is.
std::string xml_problem(const std::string& text);

}  // namespace qalo::invoice_tool
