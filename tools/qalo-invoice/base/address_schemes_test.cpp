/*
 * Checks the address scheme list, the GLN check digit and the seller's default VAT address through
 * tables of inputs with their expected results. Each loop streams the input into the failure
 * message, so a failing row can be told from the others.
 */
#include "qalo-invoice/base/address_schemes.h"

#include <gtest/gtest.h>

#include <utility>

namespace qalo::invoice_tool {
namespace {

TEST(AddressSchemes, HoldTheListsCodesOnly) {
  // The near misses show that a code must match whole: a trailing blank or a dropped leading digit
  // is enough to refuse one.
  const std::pair<const char*, bool> cases[] = {
      {"0088", true}, {"9932", true}, {"0002", true}, {"0240", true},   // first and last of the list
      {"9959", true}, {"0219", false},                                  // in the standard's list, not Peppol's
      {"9932 ", false}, {"932", false}, {"GB:VAT", false}, {"", false},
  };
  for (const auto& [scheme, listed] : cases) EXPECT_EQ(is_address_scheme(scheme), listed) << '"' << scheme << '"';
}

TEST(Gln, IsThirteenDigitsEndingInTheirCheckDigit) {
  // For 5060012349998 the first twelve digits, weighted 1 and 3 in turn, add up to 92, so the
  // check digit is 8, which brings the sum to 100.
  const std::pair<const char*, bool> cases[] = {
      {"5060012349998", true}, {"5012345678900", true}, {"4006381333931", true},
      {"5060012349997", false},                        // wrong check digit
      {"5060012349989", false},                        // two digits swapped
      {"506001234999", false}, {"50600123499980", false}, // one too few, one too many
      {"506001234999X", false}, {"", false},
  };
  for (const auto& [id, gln] : cases) EXPECT_EQ(is_gln(id), gln) << '"' << id << '"';
}

TEST(UkVatAddress, IsScheme9932AndTheNumberWithItsPrefix) {
  const std::pair<const char*, const char*> cases[] = {
      {"GB123456789", "GB123456789"},
      {"gb 123 4567 89", "GB123456789"},
      {"123456789", "GB123456789"},
      {"GB123456789001", "GB123456789001"},  // a branch's number
  };
  for (const auto& [vat_number, id] : cases) {
    electronic_address a = uk_vat_address(vat_number);
    EXPECT_EQ(a.scheme, "9932") << vat_number;
    EXPECT_EQ(a.id, id) << vat_number;
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
