// Every document of the table, written as CII and UBL and the CII also
// attached to a PDF and taken out again with a PDF reader's own tool, goes
// through the EN 16931 validation artifacts in one run per syntax.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "einvoice/en16931_run.h"
#include "einvoice/pdf_attachment.h"
#include "qalo-invoice/io/files.h"
#include "einvoice/sample_documents.h"
#include "einvoice/writers.h"
#include "tool_runner.h"

namespace qalo::invoice_tool::einvoice {
namespace {

using invoice_tool::testing::read_file;
using invoice_tool::testing::run_program;
using invoice_tool::testing::run_result;
using invoice_tool::testing::temp_dir;
using invoice_tool::testing::write_file;

const char* const svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">"
    "<text x=\"20\" y=\"30\" font-size=\"10\">Invoice</text></svg>\n";

// The suite keeps its name under the shared fixture.
class En16931 : public invoice_tool::testing::en16931_run {};

TEST_F(En16931, EveryWrittenInvoicePassesTheStandardsRules) {
  temp_dir work;
  std::string svg_path = work.path() + "/page.svg";
  write_file(svg_path, svg);
  std::vector<std::string> cii_files, ubl_files;
  for (const auto& [name, doc] : testing::validation_table()) {
    SCOPED_TRACE(name);
    result<std::string> cii_written = to_cii(doc);
    result<std::string> ubl_written = to_ubl(doc);
    ASSERT_EQ(cii_written.error(), "");
    ASSERT_EQ(ubl_written.error(), "");
    const std::string& cii = cii_written.value();
    const std::string& ubl = ubl_written.value();
    std::string base = work.path() + "/" + name;
    ASSERT_EQ(replace_file(base + ".cii.xml", cii), "");
    ASSERT_EQ(replace_file(base + ".ubl.xml", ubl), "");
    cii_files.push_back(base + ".cii.xml");
    ubl_files.push_back(base + ".ubl.xml");

    std::string pdf = base + ".pdf";
    run_result made = run_program({"rsvg-convert", "-f", "pdf", "-o", pdf, svg_path});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(attach_xml(pdf, cii, pdf_date_now()), "");
    std::string extracted = base + ".extracted.xml";
    run_result detached = run_program({"pdfdetach", "-savefile", "factur-x.xml", "-o", extracted, pdf});
    ASSERT_EQ(detached.status, 0) << detached.err;
    EXPECT_EQ(read_file(extracted), cii);
    cii_files.push_back(extracted);
  }

  expect_all_valid(cii_files, ubl_files, warnings::fail);
}

// The path of `xml` written into `dir` as `name`.
std::string written_file(const temp_dir& dir, const std::string& name, const result<std::string>& xml) {
  EXPECT_EQ(xml.error(), "") << name;
  std::string path = dir.path() + "/" + name;
  EXPECT_EQ(replace_file(path, xml.ok() ? xml.value() : ""), "") << name;
  return path;
}

// The same rules over credit notes: no fatal rule and no warning, with the
// UBL as a CreditNote; one of two invoices goes as UBL only, which alone
// can name both.
TEST_F(En16931, EveryWrittenCreditNotePassesTheStandardsRules) {
  temp_dir work;
  std::vector<std::string> cii_files, ubl_files;
  for (const auto& [name, doc] : testing::credit_note_table()) {
    cii_files.push_back(written_file(work, name + ".cii.xml", to_cii(doc)));
    ubl_files.push_back(written_file(work, name + ".ubl.xml", to_ubl(doc)));
  }
  ubl_files.push_back(written_file(work, "credit_two_invoices.ubl.xml", to_ubl(testing::credit_note_of_two_invoices())));
  ASSERT_FALSE(HasFailure());

  expect_all_valid(cii_files, ubl_files, warnings::fail);
}

}  // namespace
}  // namespace qalo::invoice_tool::einvoice
