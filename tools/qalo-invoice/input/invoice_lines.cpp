/*
 * Turns the texts of one invoice line into integers and a VAT choice, and tells every fault it
 * meets instead of stopping at the first. read_line() walks the keys in line_keys() order, passing
 * texts through the small helpers, and settles VAT last because that rests on three keys together.
 * one_line() fills the same type from amounts already read, while concept_summary() goes back from
 * lines to a single text. Faults go only to the caller's vector, so a returned line means nothing
 * until that vector has been looked at.
 */
#include "qalo-invoice/input/invoice_lines.h"

#include "qalo-invoice/input/plain_text.h"
#include "qalo-invoice/input/units.h"

namespace qalo::invoice_tool {
namespace {

constexpr std::size_t max_description = 200;

// Points into the caller's map, so it holds only while that map is unchanged. Null is an absent
// key, which is not the same as an empty text.
const std::string* text_of(const line_texts& texts, const std::string& key) {
  auto found = texts.find(key);
  return found == texts.end() ? nullptr : &found->second;
}

// A plain text of 1 to 200 characters, or why not.
std::string description_problem(const std::string& text) {
  return text.empty() ? reason::empty() : plain_text_problem(text, max_description);
}

// A decimal above 0, scaled by 10^decimals, or why not.
result<std::int64_t> positive(const std::string& text, std::size_t decimals, std::size_t whole_digits) {
  result<std::int64_t> value = parse_scaled(text, decimals, whole_digits);
  if (!value.ok()) return failed{money_refusal(text, value.error())};
  // Tested on the scaled integer, so "0" and "0.0000" are refused alike.
  if (value.value() <= 0) return failed{reason::not_above_zero(text)};
  return value;
}

}  // namespace

const std::vector<std::string>& line_keys() {
  static const std::vector<std::string> keys = {"description", "qty",      "unit",       "price",
                                                "discount",    "vat_rate", "zero_rated", "exempt"};
  return keys;
}

invoice_line read_line(const line_texts& texts, std::size_t number, std::vector<line_problem>& problems) {
  invoice_line line;
  // An empty `why` means no fault, so the result of a check can be passed straight in.
  // required_positive() relies on this when it hands over the error() of a good value.
  auto refuse = [&](const std::string& key, std::string why) {
    if (!why.empty()) problems.push_back({number, key, std::move(why)});
  };
  if (const std::string* text = text_of(texts, "description")) {
    refuse("description", description_problem(*text));
    line.description = *text;
  } else {
    refuse("description", reason::missing());
  }
  // A required decimal above 0 with 4 decimals.
  auto required_positive = [&](const std::string& key, std::size_t whole_digits) -> std::int64_t {
    const std::string* text = text_of(texts, key);
    if (text == nullptr) {
      refuse(key, reason::missing());
      return 0;
    }
    result<std::int64_t> value = positive(*text, 4, whole_digits);
    refuse(key, value.error());
    return value.ok() ? value.value() : 0;
  };
  line.quantity = required_positive("qty", 9);
  if (const std::string* text = text_of(texts, "unit")) {
    // Only an absent key keeps the default unit; an empty text is looked up like any other.
    if (find_unit(*text) == nullptr) refuse("unit", reason::unknown_unit(*text, unit_suggestion(*text)));
    line.unit = *text;
  }
  line.unit_price = required_positive("price", 12);
  if (const std::string* text = text_of(texts, "discount")) {
    // Two whole digits cap the value at 99.99 (9999), so "below 100" needs no test of its own. "5"
    // gives 500.
    result<std::int64_t> value = parse_scaled(*text, 2, 2);
    if (!value.ok()) {
      refuse("discount", money_refusal(*text, value.error()));
    } else if (value.value() <= 0) {
      refuse("discount", reason::not_a_discount(*text));
    } else {
      line.discount_basis_points = value.value();
    }
  }

  const std::string* rate = text_of(texts, "vat_rate");
  const std::string* zero = text_of(texts, "zero_rated");
  const std::string* exempt = text_of(texts, "exempt");
  bool zero_rated = false, zero_faulty = false;
  if (zero) {
    if (*zero == "true") {
      zero_rated = true;
    } else if (*zero != "false") {
      refuse("zero_rated", reason::not_true_or_false(*zero));
      zero_faulty = true;  // its fault is told; no other about the choice
    }
  }
  // "false" does not count: vat_rate "20" with zero_rated "false" is one choice, with "true" it is
  // two.
  const int chosen = (rate ? 1 : 0) + (zero_rated ? 1 : 0) + (exempt ? 1 : 0);
  if (chosen > 1) {
    // The key is empty because the fault lies in the choice, not in one field.
    refuse("", reason::vat_choice_twice());
  } else if (rate) {
    result<std::int64_t> value = parse_rate(*rate);
    if (!value.ok()) refuse("vat_rate", money_refusal(*rate, value.error()));
    line.vat.rate_basis_points = value.ok() ? value.value() : 0;
  } else if (zero_rated) {
    line.vat.category = vat_category::zero_rated;
  } else if (exempt) {
    refuse("exempt", description_problem(*exempt));
    line.vat.category = vat_category::exempt;
    line.vat.exempt_reason = *exempt;
  } else if (!zero_faulty) {
    refuse("", reason::vat_choice_missing());
  }
  return line;
}

invoice_line one_line(const std::string& concept, const invoice_amounts& amounts) {
  invoice_line line;
  line.description = concept;
  line.quantity = ten_thousandths;
  line.unit = std::string(default_unit);
  // Pence to ten-thousandths of a pound: 10000 pence becomes 1000000. A credit keeps its sign,
  // -525 becoming -52500, so a price below 0 can come from here though not from read_line().
  line.unit_price = amounts.subtotal_pence * 100;
  // The rate stands alone only if it gives back the very same VAT: 20% of -525 is -105, so 2000 is
  // enough. VAT of 177 on 1010 with no rate is kept as a fixed amount at rate 0.
  if (amounts.rate_basis_points &&
      vat_from_rate(amounts.subtotal_pence, *amounts.rate_basis_points) == amounts.vat_pence) {
    line.vat.rate_basis_points = *amounts.rate_basis_points;
  } else {
    line.vat.rate_basis_points = amounts.rate_basis_points.value_or(0);
    line.vat.fixed_vat_pence = amounts.vat_pence;
  }
  return line;
}

std::string concept_summary(const std::vector<invoice_line>& lines) {
  // Must come first: front() on an empty vector is undefined.
  if (lines.empty()) return "";
  if (lines.size() == 1) return lines.front().description;
  const std::size_t more = lines.size() - 1;
  return lines.front().description + " (and " + std::to_string(more) + (more == 1 ? " more line)" : " more lines)");
}

}  // namespace qalo::invoice_tool
