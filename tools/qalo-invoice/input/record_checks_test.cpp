// close_problems() must refuse exactly what the library's close() refuses,
// in its order; the library itself is the oracle.
#include "qalo-invoice/input/record_checks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "invoice/invoice.h"
#include "qalo/test_support/temp_dir.h"

namespace qalo::invoice_tool {
namespace {

using qalo::bz::invoice;

// The record close() accepts: the first case leaves it as it is and expects no problem, so each
// problem seen in the other cases comes from that case's change.
invoice complete_record() {
  invoice r;
  r.issue_date = "2026-12-20";
  r.due_date = "2027-01-19";
  r.client_ref = "Bob";
  r.concept = "Work";
  r.subtotal = 100;
  r.total_vat = 20;
  return r;
}

// Each case changes a fresh record, then compares both close_problems() and close() with the same
// expected text, so the two cannot drift apart unnoticed. An amount is refused when it is zero,
// -0.0 included, or not finite, while -5.25 and the smallest positive double pass. A date need
// only be non-empty here: "whenever" is accepted.
TEST(CloseProblems, RefuseWhatCloseRefusesInItsOrder) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    void (*spoil)(invoice&);
    const char* problems;  // close()'s answer, one "invalid NAME\n" each
  } cases[] = {
      {[](invoice&) {}, ""},
      {[](invoice& r) { r = invoice(); },
       "invalid issue_date\ninvalid due_date\ninvalid client_ref\ninvalid concept\ninvalid subtotal\ninvalid total_vat\n"},
      {[](invoice& r) { r.concept.clear(); r.client_ref.clear(); }, "invalid client_ref\ninvalid concept\n"},
      {[](invoice& r) { r.subtotal = -0.0; }, "invalid subtotal\n"},
      {[](invoice& r) { r.subtotal = -5.25; }, ""},
      {[](invoice& r) { r.subtotal = nan; r.total_vat = -inf; }, "invalid subtotal\ninvalid total_vat\n"},
      {[](invoice& r) { r.total_vat = std::numeric_limits<double>::denorm_min(); }, ""},
      {[](invoice& r) { r.issue_date = "whenever"; r.cli_addr1.clear(); }, ""},
  };
  test_support::temp_dir dir("qalo-close");
  ASSERT_TRUE(dir.ok()) << dir.error();
  // homedir and prev_id are static, shared with other tests in the process. They are changed only
  // after the ASSERT, and the EXPECTs below do not leave the function, so the restoring lines at
  // the end are reached.
  const std::string saved_home = invoice::homedir;
  const std::uint64_t saved_counter = invoice::prev_id;
  invoice::homedir = dir.path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problems);
    invoice r = complete_record();
    c.spoil(r);
    std::string joined;
    for (const std::string& problem : close_problems(r)) joined += problem + "\n";
    EXPECT_EQ(joined, c.problems);
    invoice::prev_id = 0;
    EXPECT_EQ(r.close(), c.problems);
  }
  invoice::homedir = saved_home;
  invoice::prev_id = saved_counter;
}

}  // namespace
}  // namespace qalo::invoice_tool
