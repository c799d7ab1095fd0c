/*
 * Turns invoice lines into one fixed JSON text and back. Reading goes through read_invoice_json(),
 * then writes the result again and compares, so a text is accepted when it is exactly what
 * lines_text() would give.
 */
#include "qalo-invoice/input/lines_text.h"

#include <nlohmann/json.hpp>

#include "qalo-invoice/input/invoice_json.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {

std::string lines_text(const std::vector<invoice_line>& lines) {
  // The ordered type keeps keys as inserted; the order of the assignments below is therefore part
  // of the stored form.
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const invoice_line& line : lines) {
    nlohmann::ordered_json object;
    object["description"] = line.description;
    object["qty"] = scaled_text(line.quantity, 4);
    object["unit"] = line.unit;
    object["price"] = scaled_text(line.unit_price, 4);
    if (line.discount_basis_points != 0) object["discount"] = scaled_text(line.discount_basis_points, 2);
    switch (line.vat.category) {
      case vat_category::standard: object["vat_rate"] = rate_text(line.vat.rate_basis_points); break;
      case vat_category::zero_rated: object["zero_rated"] = true; break;
      case vat_category::exempt: object["exempt"] = line.vat.exempt_reason; break;
    }
    array.push_back(std::move(object));
  }
  return array.dump();
}

result<std::vector<invoice_line>> read_lines_text(std::string_view text) {
  // The invoice reader checks every value as it checks a user's.
  json_read read = read_invoice_json("{\"lines\":" + std::string(text) + "}");
  // The path is built inside the wrapping object, hence messages such as "lines: lines[0]:
  // REASON".
  if (!read.problems.empty()) return failed{json_message("lines", read.problems.front())};
  // Catches what the reader accepts but the writer spells differently, such as a quantity of
  // "1.00" for "1".
  if (lines_text(read.request.lines) != text) return failed{"lines: not in the form the tool writes"};
  return std::move(read.request.lines);
}

}  // namespace qalo::invoice_tool
