/*
 * Fills one fixed invoice and returns it by value, so a test can alter its record without touching
 * the next one.
 */
#include "sample_record.h"

namespace qalo::faults {

qalo::bz::invoice complete_record() {
  qalo::bz::invoice r;
  r.issue_date = "2021-03-01";
  r.due_date = "2021-03-31";
  r.client_ref = "ACME Ltd";
  r.cli_addr1 = "1 High Street";
  r.cli_addr2 = "Springfield";
  r.cli_addr3 = "SP1 2AB";
  r.concept = "Consulting, March";
  r.subtotal = 100;
  r.total_vat = 21;
  r.file_tag = "acme";
  return r;
}

}  // namespace qalo::faults
