/*
 * Checks line_net() and price_invoice() through tables of cases. The helpers build lines in the
 * scaled integers the code works with; one table gives the expected nets, breakdown and totals,
 * the other the exact problems. Amounts expected are in pence, while prices are in ten-thousandths
 * of a pound, so a price of 10000 is 1.00, or 100 pence. Some cases sit right at a limit, so their
 * numbers cannot be changed freely.
 */
#include "qalo-invoice/input/line_totals.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

// A line in the units people write: qty and price with 4 decimals as
// ten-thousandths, the discount and rate in basis points.
invoice_line standard(std::int64_t qty, std::int64_t price, std::int64_t rate, std::int64_t discount = 0) {
  invoice_line line;
  line.description = "item";
  line.quantity = qty;
  line.unit_price = price;
  line.discount_basis_points = discount;
  // The category stays at its default, which the expected breakdowns take to be standard.
  line.vat.rate_basis_points = rate;
  return line;
}

invoice_line zero_rated(std::int64_t qty, std::int64_t price) {
  // Rate 0 matters beyond the VAT: the rate is part of the group's key and is compared in the
  // expected breakdown.
  invoice_line line = standard(qty, price, 0);
  line.vat.category = vat_category::zero_rated;
  return line;
}

invoice_line exempt(std::int64_t qty, std::int64_t price, std::string why) {
  invoice_line line = standard(qty, price, 0);
  line.vat.category = vat_category::exempt;
  line.vat.exempt_reason = std::move(why);
  return line;
}

// One line per pricing rule. The screws are 8.99 less 5%, which is 8.5405 and rounds to 854p. The
// four lines at 20% sum to 88839p, whose VAT of 17767.8p rounds to 17768p; the seat's 8999p at 5%
// gives 449.95p, so 450p.
std::vector<invoice_line> joiner_week() {
  return {standard(30000, 2200000, 2000), standard(140000, 124000, 2000), standard(10000, 89900, 2000, 500),
          standard(10000, 462500, 2000), standard(10000, 899900, 500)};
}

constexpr auto S = vat_category::standard;
constexpr auto Z = vat_category::zero_rated;
constexpr auto E = vat_category::exempt;

// `nets` follows the order of the lines, `breakdown` the sorted order of the groups.
struct priced_case {
  const char* name;
  std::vector<invoice_line> lines;
  std::vector<std::int64_t> nets;
  std::vector<vat_group> breakdown;
  std::int64_t net, vat, total;
};

// The half-penny case has nets of 1p and 1p, and 20% of 2p is 0.4p, so its VAT is 0 and the
// invoice is refused although its sums are right. In the last case the net is chosen so that net
// and VAT together stay just within max_pence.
TEST(PriceInvoice, NetsVatPerRateAndTotalsInPence) {
  const priced_case cases[] = {
      {"the joiner's week: 3 days, 14 m at 12.40, screws less 5%, materials, a car seat at 5%",
       joiner_week(),
       {66000, 17360, 854, 4625, 8999},
       {{S, 2000, "", 88839, 17768}, {S, 500, "", 8999, 450}},
       97838, 18218, 116056},
      {"half a penny rounds up, 1.49p down",
       {standard(5000, 100, 2000), standard(10000, 149, 2000)},
       {1, 1},
       {{S, 2000, "", 2, 0}},
       2, 0, 2},
      {"4-decimal quantity and price, rounded once",
       {standard(12345, 456789, 2000)},
       {5639},
       {{S, 2000, "", 5639, 1128}},
       5639, 1128, 6767},
      {"a discount is taken before the one rounding: 0.03 less 50% is 0.015",
       {standard(10000, 300, 2000, 5000), standard(100000, 1000, 2000, 5000)},
       {2, 50},
       {{S, 2000, "", 52, 10}},
       52, 10, 62},
      {"the VAT is of the rate's sum, not of each line: 3 x 5p at 10% is 2p",
       {standard(10000, 500, 1000), standard(10000, 500, 1000), standard(10000, 500, 1000)},
       {5, 5, 5},
       {{S, 1000, "", 15, 2}},
       15, 2, 17},
      {"zero-rated and exempt lines go after the standard ones, highest rate first",
       {exempt(10000, 1000000, "Insurance"), zero_rated(20000, 150000), standard(10000, 100000, 500),
        standard(10000, 100000, 2000), standard(10000, 50000, 500)},
       {10000, 3000, 1000, 1000, 500},
       {{S, 2000, "", 1000, 200}, {S, 500, "", 1500, 75}, {Z, 0, "", 3000, 0}, {E, 0, "Insurance", 10000, 0}},
       15500, 275, 15775},
      {"the largest total the record holds exactly",
       {standard(10000, 83333333333325 * 100, 2000)},
       {83333333333325},
       {{S, 2000, "", 83333333333325, 16666666666665}},
       83333333333325, 16666666666665, 99999999999990},
  };
  for (const priced_case& c : cases) {
    SCOPED_TRACE(c.name);
    priced_result r = price_invoice(c.lines);
    // A VAT of 0 is itself a problem, so such a case must have exactly that one; its amounts are
    // still compared below.
    if (c.vat == 0) {
      ASSERT_EQ(r.problems.size(), 1u);
    } else {
      // The message is evaluated when the check fails, and then there is a first problem to read.
      EXPECT_TRUE(r.problems.empty()) << r.problems.front().reason;
    }
    EXPECT_EQ(r.invoice.line_net_pence, c.nets);
    EXPECT_EQ(r.invoice.breakdown, c.breakdown);
    EXPECT_EQ(r.invoice.lines, c.lines);
    EXPECT_EQ(r.invoice.net_pence, c.net);
    EXPECT_EQ(r.invoice.vat_pence, c.vat);
    EXPECT_EQ(r.invoice.total_pence, c.total);
  }
}

// The quantity is 1 throughout the small cases, so a price of 50 is 0.0050 pounds, half a penny.
// The pairs 50 and 49 stand on either side of the rounding point, and -150 shows that a half moves
// away from zero, to -2 and not -1.
TEST(LineNet, RoundsHalfAwayFromZeroOnBothSides) {
  EXPECT_EQ(line_net(standard(10000, 50, 2000)), 1);     // 0.5p
  EXPECT_EQ(line_net(standard(10000, 49, 2000)), 0);     // 0.49p
  EXPECT_EQ(line_net(standard(10000, -50, 2000)), -1);   // -0.5p
  EXPECT_EQ(line_net(standard(10000, -49, 2000)), 0);    // -0.49p
  EXPECT_EQ(line_net(standard(10000, -150, 2000)), -2);  // -1.5p
  // The largest quantity by the largest price: far beyond 64 bits before
  // the division, refused rather than wrapped.
  EXPECT_EQ(line_net(standard(9999999999999, 9999999999999999, 2000)), max_pence + 1);
}

// Problems are compared whole, so the line number, the empty field, the wording and the order all
// count.
struct refusal_case {
  const char* name;
  std::vector<invoice_line> lines;
  std::vector<line_problem> problems;
};

// The cases at the limit build on a price of 9999999999999900, whose net is exactly max_pence.
// Alone it passes the net checks, and its VAT of about a fifth is within the limit too, so the
// total is what fails; with a 1p line added the net total fails first. Three different exempt
// reasons still give one problem, since the code keeps a flag and not a count.
TEST(PriceInvoice, RefusesWithTheReason) {
  std::vector<invoice_line> too_many(max_lines + 1, standard(10000, 10000, 2000));
  invoice_line fixed = standard(10000, 10000, 0);
  // Set on a standard-rated line with rate 0; the second line in its case is what makes it
  // refused.
  fixed.vat.fixed_vat_pence = 20;
  const refusal_case cases[] = {
      {"no lines", {}, {{0, "", "has no lines"}}},
      {"501 lines", too_many, {{0, "", "has 501 lines, at most 500"}}},
      {"a net that rounds to nothing",
       {standard(10000, 10000, 2000), standard(1, 10000, 2000)},
       {{2, "", "0.0001 x 1 is 0.00 after rounding to the penny"}}},
      {"every line zero-rated or exempt",
       {zero_rated(10000, 10000), exempt(10000, 10000, "Education")},
       {{0, "", "the VAT totals 0.00 (every line is zero-rated or exempt), which an invoice cannot carry"}}},
      {"a standard VAT that rounds to nothing: 2p at 20%",
       {standard(10000, 200, 2000)},
       {{0, "", "the VAT totals 0.00 after rounding to the penny, which an invoice cannot carry"}}},
      {"a line beyond what the record holds",
       {standard(10000000, 1000000000000000, 2000)},
       {{1, "", "the net is above 999999999999.99"}}},
      {"lines that sum beyond it",
       {standard(10000, 9999999999999900, 2000), standard(10000, 100, 2000)},
       {{0, "", "the net total is above 999999999999.99"}}},
      {"a total beyond it, VAT added",
       {standard(10000, 9999999999999900, 2000)},
       {{0, "", "the total is above 999999999999.99"}}},
      {"exempt lines with two reasons",
       {standard(10000, 10000, 2000), exempt(10000, 100, "Insurance"), exempt(10000, 100, "Education"),
        exempt(10000, 100, "Finance")},
       {{0, "", "the exempt lines give different reasons; an invoice carries one"}}},
      {"a VAT amount on more than one line",
       {fixed, standard(10000, 100, 2000)},
       {{0, "", "a VAT given as an amount is for an invoice of one line only"}}},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(price_invoice(c.lines).problems, c.problems);
  }
  // One line fewer is exactly max_lines, which must pass: the limit itself is allowed. The cases
  // hold their own copy of the list.
  too_many.pop_back();
  EXPECT_TRUE(price_invoice(too_many).problems.empty());
}

}  // namespace
}  // namespace qalo::invoice_tool
