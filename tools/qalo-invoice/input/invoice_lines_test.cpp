/*
 * Checks the reading of lines, the unit codes, the old one-line form, the concept summary and the
 * wording of messages. Most faults are tested by changing a good line and comparing the whole list
 * of problems, so both the texts and their order are pinned down. The old form is tested by a
 * round trip: one_line() makes a line, price_invoice() prices it, and the pence must come out as
 * they went in.
 */
#include "qalo-invoice/input/invoice_lines.h"

#include <gtest/gtest.h>

#include "qalo-invoice/input/line_totals.h"
#include "qalo-invoice/input/units.h"

namespace qalo::invoice_tool {
namespace {

// Valid as it stands and already holding a VAT choice, so a case that tries another choice has to
// remove vat_rate or expect a clash.
line_texts good_line() { return {{"description", "Oak skirting"}, {"qty", "14"}, {"unit", "MTR"}, {"price", "12.40"}, {"vat_rate", "20"}}; }

TEST(ReadLine, ReadsTheTypedTexts) {
  // Shared by the three reads below. read_line() only adds to it, so a problem from one read would
  // fail the later checks too.
  std::vector<line_problem> problems;
  line_texts texts = good_line();
  texts["discount"] = "12.5";
  invoice_line line = read_line(texts, 2, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(line.description, "Oak skirting");
  // Quantity and price have four decimals, so 14 is 140000 and 12.40 is 124000; the discount has
  // two, so 12.5 is 1250.
  EXPECT_EQ(line.quantity, 140000);
  EXPECT_EQ(line.unit, "MTR");
  EXPECT_EQ(line.unit_price, 124000);
  EXPECT_EQ(line.discount_basis_points, 1250);
  EXPECT_EQ(line.vat, (line_vat{vat_category::standard, 2000, "", std::nullopt}));

  // C62 when no unit is given; zero-rated and exempt have rate 0.
  line = read_line({{"description", "Seeds"}, {"qty", "0.0001"}, {"price", "1.2345"}, {"zero_rated", "true"}}, 1, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(line.unit, "C62");
  // The smallest quantity that can be given: 0.0001 is one ten-thousandth.
  EXPECT_EQ(line.quantity, 1);
  EXPECT_EQ(line.unit_price, 12345);
  EXPECT_EQ(line.vat, (line_vat{vat_category::zero_rated, 0, "", std::nullopt}));
  // "false" must count as no choice at all, or this line would be refused for having two.
  line = read_line({{"description", "Cover"}, {"qty", "1"}, {"price", "3"}, {"exempt", "Insurance"}, {"zero_rated", "false"}},
                   1, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(line.vat, (line_vat{vat_category::exempt, 0, "Insurance", std::nullopt}));
}

// `problems` is the full list expected, in order; when it is empty the changed line must be
// accepted. The "-" is a marker of this test and is not passed to read_line().
struct line_case {
  const char* name;
  line_texts changes;  // over good_line(); "-" removes the key
  std::vector<line_problem> problems;
};

TEST(ReadLine, NamesTheLineAndFieldOfEachFault) {
  // One character over the limit. Together with the 200 characters in 400 bytes below, it shows
  // that 200 itself is allowed and that characters are counted, not bytes.
  const std::string long_text(201, 'x');
  const std::string long_utf8 = [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s += "\xC3\xA9";  // 200 characters, 400 bytes
    return s;
  }();
  // Each case expects line number 3, the number passed to read_line() below. A fault in the choice
  // of VAT has an empty key, since it belongs to no single field. With "yes" for zero_rated and no
  // rate, only the bad text is told, not a missing choice as well.
  const line_case cases[] = {
      {"200 characters of two bytes each", {{"description", long_utf8}}, {}},
      {"201 characters", {{"description", long_text}}, {{3, "description", "is longer than 200 characters"}}},
      {"no description", {{"description", "-"}}, {{3, "description", "must be given"}}},
      {"an empty one", {{"description", ""}}, {{3, "description", "must not be empty"}}},
      {"a tab in it", {{"description", "a\tb"}}, {{3, "description", "holds the control byte 0x09"}}},
      {"5 decimals", {{"qty", "1.23456"}}, {{3, "qty", "'1.23456' has more than 4 decimals"}}},
      {"qty 0", {{"qty", "0.0000"}}, {{3, "qty", "'0.0000' is not above 0"}}},
      {"a negative qty", {{"qty", "-1"}}, {{3, "qty", "'-1' is not above 0"}}},
      {"10 whole digits", {{"qty", "1234567890"}}, {{3, "qty", "'1234567890' is out of range"}}},
      {"a comma", {{"price", "12,40"}}, {{3, "price", "'12,40' is not a decimal number"}}},
      {"price 0", {{"price", "0"}}, {{3, "price", "'0' is not above 0"}}},
      {"no qty or price", {{"qty", "-"}, {"price", "-"}}, {{3, "qty", "must be given"}, {3, "price", "must be given"}}},
      {"a written unit", {{"unit", "HRS"}}, {{3, "unit", "'HRS' is not a known unit code (did you mean HUR?)"}}},
      {"a code in lower case", {{"unit", "kgm"}}, {{3, "unit", "'kgm' is not a known unit code (did you mean KGM?)"}}},
      {"nothing near", {{"unit", "BOXES"}}, {{3, "unit", "'BOXES' is not a known unit code"}}},
      {"discount 100", {{"discount", "100"}}, {{3, "discount", "'100' is out of range"}}},
      {"discount 0", {{"discount", "0"}}, {{3, "discount", "'0' is not above 0 and below 100"}}},
      {"discount 3 decimals", {{"discount", "2.505"}}, {{3, "discount", "'2.505' has more than 2 decimals"}}},
      {"rate 0", {{"vat_rate", "0"}}, {{3, "vat_rate", "'0' is not above 0 and at most 100"}}},
      {"no VAT", {{"vat_rate", "-"}}, {{3, "", "give one of vat_rate, zero_rated and exempt"}}},
      {"two VATs", {{"zero_rated", "true"}}, {{3, "", "give only one of vat_rate, zero_rated and exempt"}}},
      {"zero_rated neither", {{"vat_rate", "-"}, {"zero_rated", "yes"}},
       {{3, "zero_rated", "'yes' is not true or false"}}},
      {"an empty exemption", {{"vat_rate", "-"}, {"exempt", ""}}, {{3, "exempt", "must not be empty"}}},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.name);
    line_texts texts = good_line();
    for (const auto& [key, value] : c.changes) {
      if (value == "-") {
        texts.erase(key);
      } else {
        texts[key] = value;
      }
    }
    std::vector<line_problem> problems;
    read_line(texts, 3, problems);
    // Whole lists are compared, so an extra problem or a wrong order fails just as a lacking one
    // does.
    EXPECT_EQ(problems, c.problems);
  }
}

TEST(Units, CodesAndWhatWasMeant) {
  ASSERT_NE(find_unit("HUR"), nullptr);
  EXPECT_EQ(find_unit("HUR")->singular, "hour");
  EXPECT_EQ(find_unit("C62")->plural, "ones");
  EXPECT_EQ(find_unit(default_unit)->code, "C62");
  // The lookup minds the case of letters, while the suggestions below are found for "Kg" and
  // "hours" too.
  EXPECT_EQ(find_unit("hur"), nullptr);
  // Addresses are compared, not codes: the lookup must return the table's own entry, so two
  // entries with the same code could not both pass.
  for (const unit_info& unit : known_units()) EXPECT_EQ(find_unit(unit.code), &unit) << unit.code;
  // An empty code means that no unit is suggested.
  const std::pair<const char*, const char*> meant[] = {
      {"HRS", "HUR"}, {"hours", "HUR"}, {"Kg", "KGM"}, {"m2", "MTK"}, {"each", "C62"},
      {"ltr", "LTR"}, {"HUT", "HUR"}, {"MTRS", "MTR"}, {"parcel", ""},
  };
  for (const auto& [text, code] : meant) EXPECT_EQ(unit_suggestion(text), code) << text;
}

// The amounts are the subtotal in pence, the VAT in pence and the rate in basis points. `fixed`
// tells whether one_line() must carry the VAT as an amount.
struct old_form_case {
  invoice_amounts amounts;
  bool fixed;
};

// The old one-line form priced gives back exactly what fill_record() gave.
TEST(OneLine, PricesBackToTheOldFormsAmounts) {
  // 20% of 12345 is 2469, so the rate alone is enough, and the same holds below zero, where 20% of
  // -525 is -105. But 177 on 1010 is about 17.5248%, which is no whole number of basis points, so
  // that VAT must be carried as an amount.
  const old_form_case cases[] = {
      {{12345, 2469, 2000}, false},          // --vat-rate 20
      {{-525, -105, 2000}, false},           // a credit note
      {{1010, 177, std::nullopt}, true},     // --vat 1.77: no exact rate
      {{10000, 2000, 2000}, false},          // --vat 20.00 on 100.00: rate_of() is 20
      {{5, 1, 1000}, false},                 // 0.005 rounded up
      {{100, 7, 700}, false},
  };
  for (const old_form_case& c : cases) {
    SCOPED_TRACE(c.amounts.subtotal_pence);
    invoice_line line = one_line("Consulting, March", c.amounts);
    EXPECT_EQ(line.description, "Consulting, March");
    EXPECT_EQ(line.quantity, 10000);
    EXPECT_EQ(line.unit, "C62");
    EXPECT_EQ(line.vat.fixed_vat_pence.has_value(), c.fixed);
    // Pricing the line also checks the scales one_line() chose: a quantity of 10000 at a price of
    // 1234500 must come back as 12345 pence.
    priced_result priced = price_invoice({line});
    EXPECT_TRUE(priced.problems.empty());
    EXPECT_EQ(priced.invoice.net_pence, c.amounts.subtotal_pence);
    EXPECT_EQ(priced.invoice.vat_pence, c.amounts.vat_pence);
    EXPECT_EQ(concept_summary(priced.invoice.lines), "Consulting, March");
  }
}

// Only the first description is shown, and the number counts the lines after it: two lines give "1
// more line", five give "4 more lines". No lines give an empty text.
TEST(ConceptSummary, FirstLineAndHowManyMore) {
  invoice_line first, other;
  first.description = "Labour, oak skirting";
  other.description = "Screws";
  EXPECT_EQ(concept_summary({}), "");
  EXPECT_EQ(concept_summary({first}), "Labour, oak skirting");
  EXPECT_EQ(concept_summary({first, other}), "Labour, oak skirting (and 1 more line)");
  EXPECT_EQ(concept_summary({first, other, other, other, other}), "Labour, oak skirting (and 4 more lines)");
}

// One problem is worded differently by each caller. Problem number 3 is "--item 3" for options but
// "lines[2]" in JSON, where the index starts at 0. Number 0 stands for the invoice itself, so no
// line is named, and an empty field leaves out the field's part.
TEST(LineMessages, TheWhereEachCallerAdds) {
  const line_problem qty{3, "qty", "'1.23456' has more than 4 decimals"};
  const line_problem whole{3, "", "give one of vat_rate, zero_rated and exempt"};
  const line_problem own{0, "client_ref", "must not be empty"};
  const line_problem invoice{0, "", "has no lines"};
  EXPECT_EQ(option_message(qty), "--item 3: --qty: '1.23456' has more than 4 decimals");
  EXPECT_EQ(option_message(whole), "--item 3: give one of vat_rate, zero_rated and exempt");
  EXPECT_EQ(option_message(own), "--client-ref: must not be empty");
  EXPECT_EQ(option_message(invoice), "has no lines");
  EXPECT_EQ(json_message("week.json", qty), "week.json: lines[2].qty: '1.23456' has more than 4 decimals");
  EXPECT_EQ(json_message("week.json", whole), "week.json: lines[2]: give one of vat_rate, zero_rated and exempt");
  EXPECT_EQ(json_message("week.jsonl:7", own), "week.jsonl:7: client_ref: must not be empty");
  EXPECT_EQ(json_message("week.json", invoice), "week.json: has no lines");
  // The line told here is the 4 passed in, not the 3 held by the problem.
  EXPECT_EQ(row_message("week.csv", 4, "A7", {3, "unit", "'HRS' is not a known unit code (did you mean HUR?)"}),
            "line 4 of invoice A7 in week.csv: unit: 'HRS' is not a known unit code (did you mean HUR?)");
  EXPECT_EQ(row_message("week.csv", 2, "A7", invoice), "line 2 of invoice A7 in week.csv: has no lines");
  EXPECT_EQ(file_line_message("old.tsv", 4, {0, "subtotal", "'12,5' is not a decimal number"}),
            "old.tsv:4: subtotal: '12,5' is not a decimal number");
}

}  // namespace
}  // namespace qalo::invoice_tool
