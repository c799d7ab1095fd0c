#pragma once
#include <string>
#include <string_view>
#include <vector>

// The units a line's quantity may be counted in: codes of UN/ECE
// Recommendation 20, which e-invoices carry, each with the English name
// the invoice's page shows.
namespace qalo::invoice_tool {

struct unit_info {
  std::string_view code;      // e.g. "HUR"
  std::string_view singular;  // e.g. "hour"
  std::string_view plural;    // e.g. "hours"
};

// The unit of a line that names none: C62, "one".
constexpr std::string_view default_unit = "C62";

// The units accepted, in the order docs/invoice-json.md lists them.
const std::vector<unit_info>& known_units();

// The unit whose code is `code` (exactly, upper case), or nullptr.
const unit_info* find_unit(std::string_view code);

// The code a user most likely meant by `text`, which is not a code: the
// code of a common English name or abbreviation ("hrs", "Hours", "kg",
// "each", "m2"; any case), the upper-case code when `text` is one in lower
// case ("hur"), or the nearest code by nearest(); "" when none is near.
std::string unit_suggestion(std::string_view text);

}  // namespace qalo::invoice_tool
