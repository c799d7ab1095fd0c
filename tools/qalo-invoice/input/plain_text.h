#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The one check of every text that goes onto an invoice: the fields of an
// invoice (issue options, their defaults, batch cells) and every value of
// the seller profile. Whatever it lets through, the invoice's SVG, its PDF
// converter and its e-invoice XML can carry.
namespace qalo::invoice_tool {

// Why `text` cannot be one line of an invoice's text, or "" when it can. It
// must be valid UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF) of at most `max_characters` characters (Unicode code points),
// without control characters (U+0000 to U+001F, U+007F to U+009F, U+2028,
// U+2029; so no tab or line end either) and without noncharacters (U+FDD0
// to U+FDEF and the last two code points of every plane, U+FFFE, U+FFFF,
// U+1FFFE, ... U+10FFFF), which the converter refuses and of which XML 1.0
// cannot carry U+FFFE and U+FFFF. With these out, every code point is one an
// XML 1.0 document can hold. The first fault found, from the start, is
// named; the text itself is never quoted, as it may not be printable:
//   "holds a NUL byte"
//   "holds the control byte 0x1B"             (U+0001 to U+001F, U+007F)
//   "holds the control character U+0085"      (U+0080 to U+009F, U+2028, U+2029)
//   "holds the noncharacter U+FDD0, which an invoice's SVG cannot carry"
//   "is not valid UTF-8"
//   "is longer than 200 characters"
std::string plain_text_problem(std::string_view text, std::size_t max_characters);

// The text without a UTF-8 byte-order mark at its start, which some
// editors write before a file's first line.
std::string_view without_bom(std::string_view text);

}  // namespace qalo::invoice_tool
