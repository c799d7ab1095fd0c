/*
 * Pins the stored text of invoice lines character by character and checks that it reads back to
 * equal lines. A second test gives texts that are close to that form and expects each to be
 * refused with its message.
 */
#include "qalo-invoice/input/lines_text.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

// Lines of every VAT kind, with a discount, decimals at the scale's edge
// and a description that needs escaping in JSON.
std::vector<invoice_line> every_kind() {
  // Quantity and price have 4 decimals and the discount 2, so 124050 is written "12.405" and 550
  // is "5.5".
  invoice_line standard{"Oak \"select\" skirting, ß", 140000, "MTR", 124050, 550, {}};
  standard.vat.rate_basis_points = 1750;
  // A quantity and price of 1 are 0.0001 each, the smallest step; nothing here prices the line, so
  // its net of 0.00 does not matter.
  invoice_line zero{"Bread", 1, "KGM", 1, 0, {vat_category::zero_rated, 0, "", std::nullopt}};
  invoice_line exempt{"Rent", 10000, "MON", 5000000, 0, {vat_category::exempt, 0, "Residential let", std::nullopt}};
  return {standard, zero, exempt};
}

TEST(LinesText, WritesOneFormAndReadsItBackExactly) {
  const std::string text = lines_text(every_kind());
  EXPECT_EQ(text,
            "[{\"description\":\"Oak \\\"select\\\" skirting, ß\",\"qty\":\"14\",\"unit\":\"MTR\",\"price\":\"12.405\","
            "\"discount\":\"5.5\",\"vat_rate\":\"17.5\"},"
            "{\"description\":\"Bread\",\"qty\":\"0.0001\",\"unit\":\"KGM\",\"price\":\"0.0001\",\"zero_rated\":true},"
            "{\"description\":\"Rent\",\"qty\":\"1\",\"unit\":\"MON\",\"price\":\"500\",\"exempt\":\"Residential let\"}]");
  result<std::vector<invoice_line>> read = read_lines_text(text);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), every_kind());
}

// The first two texts read as good lines and fail on the comparison, one for "1.00", one for its
// absent unit; the others fail in the reader.
TEST(LinesText, RefusesWhatItDidNotWrite) {
  struct bad {
    const char* text;
    const char* error;
  };
  for (const bad& c : std::vector<bad>{
           {"[{\"description\":\"x\",\"qty\":\"1.00\",\"unit\":\"C62\",\"price\":\"1\",\"vat_rate\":\"20\"}]",
            "lines: not in the form the tool writes"},
           {"[{\"description\":\"x\",\"qty\":\"1\",\"price\":\"1\",\"vat_rate\":\"20\"}]",
            "lines: not in the form the tool writes"},
           {"[{\"description\":\"x\",\"qty\":\"1\",\"unit\":\"C62\",\"price\":\"1\"}]",
            "lines: lines[0]: give one of vat_rate, zero_rated and exempt"},
           {"[{\"description\":\"x\",", "lines: is not valid JSON: "},
       }) {
    SCOPED_TRACE(c.text);
    result<std::vector<invoice_line>> read = read_lines_text(c.text);
    ASSERT_FALSE(read.ok());
    // Compares the start alone, because the JSON parser's own detail follows the last message.
    EXPECT_EQ(read.error().substr(0, std::string(c.error).size()), c.error);
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
