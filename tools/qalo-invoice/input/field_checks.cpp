#include "qalo-invoice/input/field_checks.h"

#include "qalo-invoice/input/plain_text.h"

namespace qalo::invoice_tool {

std::size_t field_limit(field id) {
  switch (id) {
    case field::issue_date:
    case field::due_date:
    case field::file_tag: return 64;
    case field::concept: return 2000;
    default: return 200;
  }
}

std::string text_problem(field id, std::string_view text) {
  if (std::string why = plain_text_problem(text, field_limit(id)); !why.empty()) return why;
  // The file name is invoice_TAG_NUMBER_DUE: with no '_' after the number
  // it reads one way only, the number being the digits before the last '_'.
  if (id == field::due_date && text.find('_') != std::string_view::npos) {
    return "holds '_', which would make the invoice's file name ambiguous";
  }
  return "";
}

std::string file_name_problem(const qalo::bz::invoice& record) {
  qalo::bz::invoice unnumbered = record;
  unnumbered.closed = false;  // named with the longest number
  const std::string path = unnumbered.outbox_path(".pdf");
  const std::size_t bytes = path.size() - (path.rfind('/') + 1);
  if (bytes <= max_file_name_bytes) return "";
  return "too long for the invoice's file name (" + std::to_string(bytes) + " bytes, at most " +
         std::to_string(max_file_name_bytes) + ")";
}

}  // namespace qalo::invoice_tool
