// Every document of the Peppol tables, written as Peppol UBL, goes through
// the Peppol rules and through the standard's own, each in one run; the CII
// of the same documents (with the electronic addresses) through the
// standard's rules too. Neither gives a fatal rule or a warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "einvoice/en16931_run.h"
#include "einvoice/peppol_run.h"
#include "einvoice/sample_documents.h"
#include "einvoice/writers.h"
#include "qalo-invoice/io/files.h"
#include "tool_runner.h"

namespace qalo::invoice_tool::einvoice {
namespace {

using invoice_tool::testing::temp_dir;

struct written_files {
  std::vector<std::string> peppol_ubl;
  std::vector<std::string> cii;
};

// Writes `xml` as `dir`/`name` and adds its path to `paths`.
void write_into(const temp_dir& dir, const std::string& name, const result<std::string>& xml,
                std::vector<std::string>& paths) {
  ASSERT_EQ(xml.error(), "") << name;
  std::string path = dir.path() + "/" + name;
  ASSERT_EQ(replace_file(path, xml.value()), "") << name;
  paths.push_back(path);
}

// Both Peppol tables as Peppol UBL, and as CII but for the credit note of
// two invoices, which CII cannot name.
written_files write_tables(const temp_dir& dir) {
  written_files files;
  std::vector<testing::named_document> documents = testing::peppol_table();
  for (auto& note : testing::peppol_credit_note_table()) documents.push_back(std::move(note));
  for (const auto& [name, doc] : documents) {
    write_into(dir, name + ".ubl.xml", to_ubl(doc, ubl_flavour::peppol), files.peppol_ubl);
    if (doc.preceding_invoices.size() < 2) write_into(dir, name + ".cii.xml", to_cii(doc), files.cii);
  }
  return files;
}

class PeppolRules : public invoice_tool::testing::peppol_run {};

TEST_F(PeppolRules, PassEveryPeppolInvoiceAndCreditNote) {
  temp_dir work;
  written_files files = write_tables(work);
  ASSERT_FALSE(HasFailure());
  expect_all_valid(files.peppol_ubl);
}

class PeppolFormUnderTheStandardsRules : public invoice_tool::testing::en16931_run {};

TEST_F(PeppolFormUnderTheStandardsRules, PassEveryPeppolDocumentInBothSyntaxes) {
  temp_dir work;
  written_files files = write_tables(work);
  ASSERT_FALSE(HasFailure());
  expect_all_valid(files.cii, files.peppol_ubl, warnings::fail);
}

}  // namespace
}  // namespace qalo::invoice_tool::einvoice
