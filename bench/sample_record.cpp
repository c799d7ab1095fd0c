/*
 * Builds one fixed invoice for the benchmarks, filled by hand and marked closed without going
 * through close().
 */
#include "sample_record.h"

namespace qalo::bench {

bz::invoice sample_record() {
  bz::invoice r;
  r.issue_date = "2026-12-18";
  r.due_date = "2027-01-17";
  r.client_ref = "ACME-2026-0042-LONDN";
  r.cli_addr1 = "Acme Trading Ltd";
  r.cli_addr2 = "12 Harbour Street";
  r.cli_addr3 = "London EC1A 1AA";
  r.concept =
      "Consulting services for December 2026: design review of the settlement "
      "module, two workshops on the trade protocol, on-site support during the "
      "release and the written report with its three appendices.";
  // Fixes the length at 200 bytes whatever the text above: a shorter one is padded with dots, a
  // longer one cut.
  r.concept.resize(200, '.');
  r.subtotal = 1234.5;
  r.total_vat = 246.9;
  r.file_tag = "acme";
  r.id = 16712;
  r.total = r.subtotal + r.total_vat;
  r.closed = true;
  return r;
}

}  // namespace qalo::bench
