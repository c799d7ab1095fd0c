/*
 * Runs the batch command on tab-separated files written into a test home and checks its exit
 * status, both output streams, the counter, the ledger and the outbox. Data lines are handled one
 * by one, so a bad line is reported with its file line number while the others are still issued; a
 * header fault stops the run. Invoice numbers here are 16670 plus the counter, which starts at 0.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "home_fixture.h"
#include "invoice/invoice.h"

namespace qalo::invoice_tool::testing {
namespace {

using Batch = invoice_home;

// Columns in an order of their own, with two optional ones.
const std::string header = "client_ref\tissue_date\tdue_date\tconcept\tsubtotal\ttotal_vat\tfile_tag\tcli_addr1\n";

TEST_F(Batch, BadLinesAreReportedAndTheRestGoOn) {
  std::string file = home() + "/orders.tsv";
  write_file(file, header +
                       "Smith & Sons\t2026-12-18\t2027-01-17\tRepairs\t1234.56\t0.1\tacme\t1 High Street\n"
                       "Bad Amount Ltd\t2026-12-18\t2027-01-17\tRepairs\t12,5\t1\t\t\n"
                       "\n"
                       "Jones\t2026-12-19\t2027-01-18\tParts\t100\t21\t\t\n"
                       "No Vat plc\t2026-12-19\t2027-01-18\tParts\t100\t0\t\t\n"
                       "Short\t2026-12-19\n"
                       "\t2026-12-19\t2027-01-18\tParts\t100\t21\t\t\n"
                       "Last\t2026-12-20\t2027-01-19\tAudit\t50\t10.5\tz\t\n");
  run_result r = run_tool({"batch", "--home", home(), file});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice_acme_16671_2027-01-17.pdf") + "\n" +
                   "16672\t" + outbox("invoice__16672_2027-01-18.pdf") + "\n" +
                   "16673\t" + outbox("invoice_z_16673_2027-01-19.pdf") + "\n");
  EXPECT_EQ(r.err, file + ":3: subtotal: '12,5' is not a decimal number\n" +
                   file + ":6: invoice not issued: invalid total_vat\n" +
                   file + ":7: 2 cells where the header has 8\n" +
                   file + ":8: client_ref: must not be empty\n" +
                   file + ": issued 3, failed 4\n");
  EXPECT_EQ(counter(), "3");
  for (const char* name : {"invoice_acme_16671_2027-01-17.pdf", "invoice__16672_2027-01-18.pdf",
                           "invoice_z_16673_2027-01-19.pdf"}) {
    EXPECT_TRUE(exists(outbox(name))) << name;
  }
  std::vector<std::string> lines = lines_of(ledger());
  ASSERT_EQ(lines.size(), 3u);
  // The third ledger line is read back through from_stream, which gives an empty text on success,
  // so fields are compared rather than the ledger's own format.
  std::istringstream in(lines[2]);
  qalo::bz::invoice last;
  ASSERT_EQ(last.from_stream(in), "");
  EXPECT_EQ(last.client_ref, "Last");
  EXPECT_EQ(last.total_vat, 10.5);
  EXPECT_NE(pdf_text(outbox("invoice_acme_16671_2027-01-17.pdf")).find("Smith & Sons"), std::string::npos);
}

TEST_F(Batch, AllGoodWithWindowsLineEnds) {
  std::string file = home() + "/orders.tsv";
  write_file(file,
             "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\r\n"
             "2026-12-18\t2027-01-17\tA\tX\t1\t2\r\n"
             "2026-12-18\t2027-01-17\tB\tY\t3\t4\r\n");
  // The "\r" must be dropped from each line, or the last column would be read as "total_vat\r" and
  // be unknown. The home comes from the environment this time instead of --home.
  run_result r = run_tool({"batch", "--svg-only", file}, {"QALO_INVOICE_HOME=" + home()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2027-01-17.svg") + "\n" +
                   "16672\t" + outbox("invoice__16672_2027-01-17.svg") + "\n");
  EXPECT_EQ(r.err, file + ": issued 2, failed 0\n");
  EXPECT_FALSE(exists(outbox("invoice__16671_2027-01-17.pdf")));
}

TEST_F(Batch, FailedRenderingUsesTheNumberAndGoesOn) {
  std::string file = home() + "/orders.tsv";
  write_file(file,
             "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
             "2026-12-18\t2027-01-17\tA\tX\t1\t2\n"
             "2026-12-18\t2027-01-17\tB\tY\t3\t4\n");
  temp_dir bin;
  // This fake converter comes first in PATH and fails with status 3, so the PDF step fails after
  // the SVG has been written.
  write_file(bin.path() + "/rsvg-convert", "#!/bin/sh\nexit 3\n");
  ASSERT_EQ(run_program({"chmod", "+x", bin.path() + "/rsvg-convert"}).status, 0);
  run_result r = run_tool({"batch", "--home", home(), file}, {"PATH=" + bin.path() + ":/usr/bin:/bin"});
  EXPECT_EQ(r.status, 1);
  // A failed conversion comes after the number is taken: both invoices stay in the ledger and the
  // counter is 2, but neither is listed on standard output and the run ends with 1.
  EXPECT_EQ(r.out, "");
  // Each line's own report follows the library's line about the converter.
  EXPECT_EQ(r.err, "rsvg-convert exited with status 3\n" + file +
                       ":2: invoice 16671 is issued and in the ledger, but its PDF was not made\n"
                       "rsvg-convert exited with status 3\n" +
                       file + ":3: invoice 16672 is issued and in the ledger, but its PDF was not made\n" + file +
                       ": issued 0, failed 2\n");
  EXPECT_EQ(counter(), "2");
  EXPECT_EQ(lines_of(ledger()).size(), 2u);
  EXPECT_TRUE(exists(outbox("invoice__16672_2027-01-17.svg")));
  EXPECT_FALSE(exists(outbox("invoice__16672_2027-01-17.pdf")));
}

struct header_case {
  std::string first_line;
  std::string err;
};

TEST_F(Batch, AHeaderFaultStopsBeforeAnything) {
  const std::string good_line = "2026-12-18\t2027-01-17\tA\tX\t1\t2\n";
  const header_case cases[] = {
      {"issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tvat\n", ":1: unknown column 'vat'\n"},
      {"issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\n", ":1: missing column 'total_vat'\n"},
      {"issue_date\tissue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n",
       ":1: column 'issue_date' given twice\n"},
      {"", ": no header line\n"},
  };
  std::string file = home() + "/orders.tsv";
  for (const header_case& c : cases) {
    // The empty case writes no data line either, as good_line would then be taken for the header.
    write_file(file, c.first_line.empty() ? "" : c.first_line + good_line);
    run_result r = run_tool({"batch", "--home", home(), file});
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, file + c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(counter(), "0");
    EXPECT_EQ(ledger(), "");
  }
}

TEST_F(Batch, MissingFileAndBadUsage) {
  std::string file = home() + "/none.tsv";
  run_result missing = run_tool({"batch", "--home", home(), file});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "qalo-invoice: " + file + ": No such file or directory\n");

  // A usage fault ends with 2, where a file that cannot be opened gives 1, and both missing
  // arguments are named in one run.
  run_result usage = run_tool({"batch"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err,
            "qalo-invoice: missing --home (or QALO_INVOICE_HOME)\nqalo-invoice: missing FILE\n"
            "Try 'qalo-invoice batch --help'.\n");
}

TEST_F(Batch, ProgressBarOnATerminal) {
  std::string file = home() + "/orders.tsv";
  write_file(file,
             "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
             "2026-12-18\t2027-01-17\tA\tX\t1\t2\n"
             "2026-12-18\t2027-01-17\tB\tY\tbad\t4\n");
  run_result r = run_tool_on_terminal({"batch", "--svg-only", "--home", home(), file});
  EXPECT_EQ(r.status, 1);
  // The bar is 24 marks wide: 1 of 2 lines gives 12 filled and 12 open. The leading "\r" redraws
  // it in place, and a failed line moves it on like an issued one.
  EXPECT_NE(r.err.find("\r[############------------] 1/2  "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\r[########################] 2/2 (1 failed)  "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" left"), std::string::npos) << r.err;
  // The terminal turns each line end into CR LF.
  const std::string summary = file + ": issued 1, failed 1\r\n";
  ASSERT_GE(r.err.size(), summary.size());
  EXPECT_EQ(r.err.substr(r.err.size() - summary.size()), summary);
  // The result lines have a plain "\n", so they did not pass through the terminal that carries the
  // bar.
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2027-01-17.svg") + "\n");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
