/*
 * Checks that a ledger line is written and read back the same under a global locale that would
 * spoil its numbers. The fixture installs that locale before the test and puts the old one back
 * after it. The test compares the text from ledger_line(), then feeds it to read_ledger().
 */
#include "qalo-invoice/ledger.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

namespace qalo::invoice_tool {
namespace {

// Numbers with a decimal comma and digit grouping, as some locales write them.
struct comma_numpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Groups of three digits: under this locale 16671 would be written "16.671", which the test's
  // check of the line's start would catch.
  std::string do_grouping() const override { return "\3"; }
};

class GlobalLocale : public ::testing::Test {
 protected:
  // The new locale owns the facet and deletes it; global() returns the locale it replaces, kept
  // for TearDown().
  void SetUp() override { saved_ = std::locale::global(std::locale(std::locale::classic(), new comma_numpunct)); }
  void TearDown() override { std::locale::global(saved_); }

 private:
  std::locale saved_;
};

qalo::bz::invoice closed_record() {
  qalo::bz::invoice record;
  record.issue_date = "2026-12-18";
  record.due_date = "2027-01-17";
  record.client_ref = "Smith & Sons";
  record.concept = "Boiler repair";
  record.subtotal = 1234.56;
  record.total_vat = 0.1;
  record.id = 16671;
  record.closed = true;
  return record;
}

TEST_F(GlobalLocale, LedgerLinesIgnoreIt) {
  std::string line = ledger_line(closed_record());
  // With 17 significant digits the double nearest to 1234.56 shows as 1234.5599999999999.
  const std::string tail = " 1234.5599999999999 0.10000000000000001 1 \n";
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(0, 6), "16671 ");
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);

  std::istringstream in(line);
  std::size_t records = 0;
  read_ledger(
      in,
      [&records](std::size_t n, const qalo::bz::invoice& r) {
        ++records;
        EXPECT_EQ(n, 1u);
        EXPECT_EQ(r.subtotal, 1234.56);
        EXPECT_EQ(r.total_vat, 0.1);
      },
      [](std::size_t n, const std::string& reason) { ADD_FAILURE() << n << ": " << reason; });
  // Without this count the test would pass if neither callback ran.
  EXPECT_EQ(records, 1u);
}

}  // namespace
}  // namespace qalo::invoice_tool
