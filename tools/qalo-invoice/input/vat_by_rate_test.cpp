/*
 * Checks that amounts survive writing and reading unchanged, and that text in any other form is
 * refused with the one fixed message.
 */
#include "qalo-invoice/input/vat_by_rate.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

TEST(VatByRate, WritesOneFormAndReadsItBackExactly) {
  // Given out of order on purpose: the text must still run from 2000 basis points ("20") down to
  // 500 ("5").
  const vat_by_rate amounts = {{500, 5}, {2000, 200}, {1750, 123456}};
  const std::string text = vat_by_rate_text(amounts);
  EXPECT_EQ(text, "20:2.00,17.5:1234.56,5:0.05");
  result<vat_by_rate> read = read_vat_by_rate(text);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), amounts);
  EXPECT_EQ(read_vat_by_rate("20:0.00").value(), (vat_by_rate{{2000, 0}}));
  EXPECT_EQ(vat_by_rate_text({}), "");
}

// A ledger word the tool did not write is a bad value, never read as
// another amount.
TEST(VatByRate, RefusesWhatItDidNotWrite) {
  // Some of these hold readable figures and fail only on form: "5:0.05,20:2.00" has the lower rate
  // first, and "20:2.00,20:2.00" names one rate twice.
  for (const char* text : {"", "20", "20:", ":2.00", "20:2", "20:2.001", "20.0:2.00", "20:-2.00", "0:2.00",
                           "20:2.00,", "5:0.05,20:2.00", "20:2.00,20:2.00", "20:2.00;5:0.05", " 20:2.00"}) {
    result<vat_by_rate> read = read_vat_by_rate(text);
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_EQ(read.error(), "is not RATE:VAT, ... as the tool writes them") << text;
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
