#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/input/invoice_request.h"

// Invoices written as JSON: one object, or JSON Lines (one object a line).
// The keys are invoice_keys(), old_form_keys() and "lines", an array of
// objects with the keys of line_keys(); docs/invoice-json.md has the whole
// form. A value is a string, or a number read from its own text (never
// through a double: 12.40 is "12.40"), or for zero_rated true or false.
namespace qalo::invoice_tool {

struct json_read {
  bool object = false;     // the text is a JSON object, whose keys were looked at
  bool has_lines = false;  // and it has the key "lines" (else it is of the one-line form of old)
  invoice_request request;
  std::vector<line_problem> problems;  // empty when the request is good; json_message() tells them
};

// Reads one invoice object from `text`. Problems: the text is not JSON
// ("is not valid JSON: line 1, column 9: ..."), a key given twice in one
// object (named by its path, e.g. field "lines[0].qty"), the top not an
// object, "lines" not an array or one of its items not an object, a key
// not known (with the nearest known one), a value of the wrong type
// ("must be a string or a number", "must be true or false"), and every
// problem of build_request().
json_read read_invoice_json(std::string_view text);

// The invoices of a JSON Lines text, one object on each line that is not
// empty, in order; `problems` are whole messages, json_message() with
// "FILE:LINE" as the where.
struct json_lines_read {
  std::vector<invoice_request> requests;
  std::vector<std::string> problems;
};
json_lines_read read_invoice_json_lines(std::string_view file, std::string_view text);

}  // namespace qalo::invoice_tool
