#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qalo-invoice/input/line_problem.h"
#include "qalo-invoice/input/money.h"

// The lines of an invoice as the user gave them, read from their texts.
// Every amount is an integer read from its decimal text, never a double.
namespace qalo::invoice_tool {

// The VAT categories a line may be in, by their e-invoice codes.
enum class vat_category : char { standard = 'S', zero_rated = 'Z', exempt = 'E' };

// A line's VAT: standard at a rate above 0, zero-rated (rate 0) or exempt
// (rate 0, with the reason the invoice gives). `fixed_vat_pence` is the
// VAT given as an amount by the one-line form of old (--vat, total_vat),
// which a rate cannot always say: the line's VAT is then that amount, and
// the rate is rate_of() the two, or 0 when there is none.
struct line_vat {
  vat_category category = vat_category::standard;
  std::int64_t rate_basis_points = 0;
  std::string exempt_reason;
  std::optional<std::int64_t> fixed_vat_pence;

  bool operator==(const line_vat& o) const {
    return category == o.category && rate_basis_points == o.rate_basis_points && exempt_reason == o.exempt_reason &&
           fixed_vat_pence == o.fixed_vat_pence;
  }
};

// The scale of quantities and unit prices: 4 decimals.
constexpr std::int64_t ten_thousandths = 10000;

// One line: a description, a quantity of a unit at a price each
// excluding VAT, less an optional discount, and its VAT.
struct invoice_line {
  std::string description;
  std::int64_t quantity = 0;               // in ten-thousandths: 14 is 140000
  std::string unit = "C62";                // a code of known_units()
  std::int64_t unit_price = 0;             // in ten-thousandths of a pound: 12.40 is 124000
  std::int64_t discount_basis_points = 0;  // 0 for none; 5% is 500
  line_vat vat;

  bool operator==(const invoice_line& o) const {
    return description == o.description && quantity == o.quantity && unit == o.unit && unit_price == o.unit_price &&
           discount_basis_points == o.discount_basis_points && vat == o.vat;
  }
};

// The keys of a line, in the order their problems are told: description,
// qty, unit, price, discount, vat_rate, zero_rated, exempt.
const std::vector<std::string>& line_keys();

// A line's texts by key, as a reader found them; a key not given is absent.
using line_texts = std::map<std::string, std::string>;

// Reads line `number` (from 1) from its texts, adding one problem per
// faulty field to `problems` (in line_keys() order); the line is of no use
// when any was added. description: 1 to 200 characters by
// plain_text_problem(); qty: above 0, up to 4 decimals and 9 whole digits;
// unit: a code of known_units(), C62 when not given; price: above 0, up to
// 4 decimals and 12 whole digits; discount: above 0 and below 100, up to 2
// decimals, none when not given; and exactly one of vat_rate (parse_rate()),
// zero_rated ("true" or "false"; "false" is as if not given) and exempt
// (the reason, by the rules of the description). Keys not in line_keys()
// are the reader's to refuse and are not looked at.
invoice_line read_line(const line_texts& texts, std::size_t number, std::vector<line_problem>& problems);

// The one line of an invoice given in the form of old (concept, subtotal,
// and total_vat or vat_rate), once fill_record() has accepted it: quantity
// 1 of C62 at the subtotal, described by the concept, standard-rated at the
// rate when the VAT is vat_from_rate() of it, otherwise with the VAT fixed
// at the amount. Priced, it gives back the subtotal and VAT exactly.
invoice_line one_line(const std::string& concept, const invoice_amounts& amounts);

// The invoice library's concept for these lines: the one line's
// description, or the first's followed by " (and N more lines)" (" (and 1
// more line)"), e.g. "Labour (and 4 more lines)". Descriptions hold at most
// 200 characters, so it stays within the concept's 2000.
std::string concept_summary(const std::vector<invoice_line>& lines);

}  // namespace qalo::invoice_tool
