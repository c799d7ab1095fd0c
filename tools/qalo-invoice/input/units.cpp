/*
 * Holds the table of unit codes a line may use and finds the code meant by other wording.
 * find_unit() accepts exact codes only, while unit_suggestion() is the forgiving side and tries
 * written names, then codes in any case, then the nearest code. A new unit belongs in
 * known_units(), and its everyday names in written_names, whose codes are returned without being
 * looked up in the first table.
 */
#include "qalo-invoice/input/units.h"

#include <algorithm>
#include <utility>

#include "qalo-invoice/cli/suggest.h"

namespace qalo::invoice_tool {
namespace {

// Changes ASCII letters only and ignores the locale; other bytes, such as those of UTF-8
// characters, pass through as they are.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// What people write for a unit instead of its code.
const std::pair<std::string_view, std::string_view> written_names[] = {
    {"each", "C62"},   {"ea", "C62"},     {"unit", "C62"},   {"units", "C62"},  {"no", "C62"},
    {"pc", "H87"},     {"pcs", "H87"},    {"piece", "H87"},  {"pieces", "H87"}, {"h", "HUR"},
    {"hr", "HUR"},     {"hrs", "HUR"},    {"hour", "HUR"},   {"hours", "HUR"},  {"min", "MIN"},
    {"mins", "MIN"},   {"minute", "MIN"}, {"minutes", "MIN"}, {"day", "DAY"},   {"days", "DAY"},
    {"wk", "WEE"},     {"week", "WEE"},   {"weeks", "WEE"},  {"month", "MON"},  {"months", "MON"},
    {"yr", "ANN"},     {"year", "ANN"},   {"years", "ANN"},  {"kg", "KGM"},     {"g", "GRM"},
    {"t", "TNE"},      {"tonne", "TNE"},  {"tonnes", "TNE"}, {"m", "MTR"},      {"metre", "MTR"},
    {"metres", "MTR"}, {"km", "KMT"},     {"m2", "MTK"},     {"sqm", "MTK"},    {"m3", "MTQ"},
    {"l", "LTR"},      {"litre", "LTR"},  {"litres", "LTR"}, {"set", "SET"},    {"pair", "PR"},
};

}  // namespace

const std::vector<unit_info>& known_units() {
  // Built on the first call and constant from then on, so references to it and the pointers
  // find_unit() returns stay valid while the program runs normally.
  static const std::vector<unit_info> units = {
      {"C62", "one", "ones"},
      {"H87", "piece", "pieces"},
      {"SET", "set", "sets"},
      {"PR", "pair", "pairs"},
      {"LS", "lump sum", "lump sums"},
      {"E48", "service unit", "service units"},
      {"MIN", "minute", "minutes"},
      {"HUR", "hour", "hours"},
      {"DAY", "day", "days"},
      {"WEE", "week", "weeks"},
      {"MON", "month", "months"},
      {"ANN", "year", "years"},
      {"GRM", "gram", "grams"},
      {"KGM", "kilogram", "kilograms"},
      {"TNE", "tonne", "tonnes"},
      {"MTR", "metre", "metres"},
      {"KMT", "kilometre", "kilometres"},
      {"MTK", "square metre", "square metres"},
      {"MTQ", "cubic metre", "cubic metres"},
      {"LTR", "litre", "litres"},
  };
  return units;
}

const unit_info* find_unit(std::string_view code) {
  const std::vector<unit_info>& units = known_units();
  auto found = std::find_if(units.begin(), units.end(), [code](const unit_info& u) { return u.code == code; });
  return found == units.end() ? nullptr : &*found;
}

std::string unit_suggestion(std::string_view text) {
  // The keys in written_names are lower case, so "Hours" has to become "hours" to match HUR.
  const std::string key = lower(text);
  // Full names and abbreviations come before the codes, so an exact everyday word is never left to
  // the guess by nearness.
  for (const auto& [name, code] : written_names) {
    if (name == key) return std::string(code);
  }
  std::vector<std::string_view> codes;
  for (const unit_info& unit : known_units()) {
    // Catches a code in the wrong case: "hur" equals the lowered "HUR", and the upper-case form is
    // returned.
    if (lower(unit.code) == key) return std::string(unit.code);
    codes.push_back(unit.code);
  }
  // Reached only when the loop has run to its end, so `codes` is complete by now. The text goes in
  // as typed, not lowered.
  return nearest(text, codes);
}

}  // namespace qalo::invoice_tool
