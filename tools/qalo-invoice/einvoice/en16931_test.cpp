// Every document of the table, written as CII and UBL and the CII also
// attached to a PDF and taken out again with a PDF reader's own tool, goes
// through the EN 16931 validation artifacts in one run per syntax.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "einvoice/pdf_attachment.h"
#include "einvoice/replace_file.h"
#include "einvoice/sample_documents.h"
#include "einvoice/writers.h"
#include "tool_runner.h"

namespace qalo::invoice_tool::einvoice {
namespace {

namespace fs = std::filesystem;
using invoice_tool::testing::read_file;
using invoice_tool::testing::run_program;
using invoice_tool::testing::run_result;
using invoice_tool::testing::temp_dir;
using invoice_tool::testing::write_file;

std::string artifacts_dir() {
  const char* dir = std::getenv("QALO_EN16931_DIR");
  return dir && *dir ? dir : QALO_EN16931_DEFAULT_DIR;
}

// Names and modification times of everything under `dir`.
std::map<std::string, fs::file_time_type> snapshot(const std::string& dir) {
  std::map<std::string, fs::file_time_type> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) entries[e.path().string()] = e.last_write_time();
  return entries;
}

const char* const svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">"
    "<text x=\"20\" y=\"30\" font-size=\"10\">Invoice</text></svg>\n";

// Runs validate on `files`; fails on a non-zero status or any file not
// counted valid, and prints the warnings.
void validate(const std::string& script, const std::vector<std::string>& files, const char* syntax) {
  std::vector<std::string> argv{script};
  argv.insert(argv.end(), files.begin(), files.end());
  run_result r = run_program(argv);
  std::istringstream lines(r.out);
  std::string line, last;
  while (std::getline(lines, line)) {
    if (line.find(": warning ") != std::string::npos) std::cout << syntax << " " << line << "\n";
    last = line;
  }
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(last, std::to_string(files.size()) + " valid, 0 invalid") << r.out << r.err;
}

TEST(En16931, EveryWrittenInvoicePassesTheStandardsRules) {
  std::string dir = artifacts_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no EN 16931 validation artifacts at " << dir << " (set QALO_EN16931_DIR)";
  std::string script = dir + "/validate";
  ASSERT_TRUE(fs::exists(script)) << script;

  temp_dir work;
  std::string svg_path = work.path() + "/page.svg";
  write_file(svg_path, svg);
  std::vector<std::string> cii_files, ubl_files;
  for (const auto& [name, doc] : testing::validation_table()) {
    SCOPED_TRACE(name);
    xml_result cii = to_cii(doc);
    xml_result ubl = to_ubl(doc);
    ASSERT_EQ(cii.error, "");
    ASSERT_EQ(ubl.error, "");
    std::string base = work.path() + "/" + name;
    ASSERT_EQ(replace_file(base + ".cii.xml", cii.xml), "");
    ASSERT_EQ(replace_file(base + ".ubl.xml", ubl.xml), "");
    cii_files.push_back(base + ".cii.xml");
    ubl_files.push_back(base + ".ubl.xml");

    std::string pdf = base + ".pdf";
    run_result made = run_program({"rsvg-convert", "-f", "pdf", "-o", pdf, svg_path});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(attach_xml(pdf, cii.xml, pdf_date_now()), "");
    std::string extracted = base + ".extracted.xml";
    run_result detached = run_program({"pdfdetach", "-savefile", "factur-x.xml", "-o", extracted, pdf});
    ASSERT_EQ(detached.status, 0) << detached.err;
    EXPECT_EQ(read_file(extracted), cii.xml);
    cii_files.push_back(extracted);
  }

  auto before = snapshot(dir);
  validate(script, cii_files, "CII");
  validate(script, ubl_files, "UBL");
  EXPECT_EQ(snapshot(dir), before) << "validate wrote beside itself";
}

}  // namespace
}  // namespace qalo::invoice_tool::einvoice
