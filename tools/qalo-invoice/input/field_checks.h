#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "invoice/invoice.h"
#include "qalo-invoice/input/field_id.h"

// The checks of one field's text and of the file name the fields make,
// made as the fields are read (fill_record()) and again before numbering.
namespace qalo::invoice_tool {

// The most characters (Unicode code points) a text field may hold: 64 for
// the dates and the file tag, 2000 for the concept, 200 for the others.
std::size_t field_limit(field id);

// Why the text of a field cannot go on an invoice, or "" when it can:
// plain_text_problem() with field_limit(), and a due date may not hold '_'
// ("holds '_', which would make the invoice's file name ambiguous"): the
// file name invoice_TAG_NUMBER_DUE then reads one way only, the number
// being the digits between the last two '_', so two invoices never share
// a name.
std::string text_problem(field id, std::string_view text);

// The longest file name the tool writes for an invoice in the outbox, in
// bytes: file systems allow 255, and the rest is room for the temporary
// names a file has on its way in.
constexpr std::size_t max_file_name_bytes = 200;

// Why the record's file tag and due date would make its outbox file names
// (invoice_TAG_NUMBER_DUE.pdf, with the longest number) longer than
// max_file_name_bytes, or "": "too long for the invoice's file name (N
// bytes, at most 200)".
std::string file_name_problem(const qalo::bz::invoice& record);

}  // namespace qalo::invoice_tool
