/*
 * Exercises attaching and reading back on a real PDF, checking the result both with
 * read_attachment() and with outside PDF and XML programs. The fixture converts a small SVG before
 * each of its tests, so a test starts from a fresh PDF without an attachment. Tests attach once or
 * twice, then look at the embedded bytes, the catalogue, the XMP packet and the files left in the
 * directory. Bad input must give an error that starts with the path and must leave the disk as it
 * was. The date and whole-file checks at the end need no PDF on disk.
 */
#include "einvoice/pdf_attachment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>

#include "einvoice/xmp_description.h"
#include "qalo/test_support/files.h"
#include "tool_runner.h"

namespace qalo::invoice_tool::einvoice {
namespace {

using invoice_tool::testing::pdf_text;
using invoice_tool::testing::read_file;
using invoice_tool::testing::run_program;
using invoice_tool::testing::run_result;
using invoice_tool::testing::temp_dir;
using invoice_tool::testing::write_file;

// The two-byte letter, the entity and the final line end make a byte comparison notice
// re-encoding, unescaping or trimming.
const char* const xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice>Zürich &amp; co</Invoice>\n";

// A one-page PDF made by the real converter from a small SVG.
class PdfAttachment : public ::testing::Test {
 protected:
  void SetUp() override {
    pdf_ = dir_.path() + "/invoice_a_16671_2027-01-17.pdf";
    std::string svg = dir_.path() + "/page.svg";
    write_file(svg,
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
               "<text x=\"10\" y=\"50\">Hello invoice</text></svg>\n");
    run_result r = run_program({"rsvg-convert", "-f", "pdf", "-o", pdf_, svg});
    // A fatal failure here makes gtest skip the test body, so no test runs on a PDF that was never
    // made.
    ASSERT_EQ(r.status, 0) << r.err;
    // The SVG has to go, because tests compare names() with a list that holds the PDF alone.
    std::filesystem::remove(svg);
  }
  // Shows temporary files left beside the PDF, which a look at the PDF itself would miss.
  std::vector<std::string> names() const { return test_support::names_in(dir_.path()); }
  // What `pdfdetach -list` says of the PDF.
  std::string listing() const { return run_program({"pdfdetach", "-list", pdf_}).out; }

  temp_dir dir_;
  std::string pdf_;
};

TEST_F(PdfAttachment, EmbedsTheXmlAsAnAlternativeListedInTheCatalogue) {
  // 0640 differs from the 0600 that mkstemp() gives and from the common 0644, so a replacement
  // that did not carry the mode over would show.
  ASSERT_EQ(::chmod(pdf_.c_str(), 0640), 0);
  ASSERT_EQ(attach_xml(pdf_, xml, "D:20261218163000Z"), "");
  struct stat st {};
  ASSERT_EQ(::stat(pdf_.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the PDF keeps its permissions";
  attachment a = read_attachment(pdf_, "factur-x.xml");
  ASSERT_EQ(a.error, "");
  EXPECT_EQ(a.content, xml);
  EXPECT_EQ(a.mime_subtype, "text/xml");
  EXPECT_EQ(a.mod_date, "D:20261218163000Z");
  EXPECT_EQ(a.af_relationship, "Alternative");
  EXPECT_TRUE(a.listed_in_af);

  // A reader's own tool finds it, and the page is still there.
  EXPECT_EQ(listing(), "1 embedded files\n1: factur-x.xml\n");
  std::string saved = dir_.path() + "/saved.xml";
  // Extracting with another program catches a mistake that the writer and read_attachment() might
  // share.
  ASSERT_EQ(run_program({"pdfdetach", "-savefile", "factur-x.xml", "-o", saved, pdf_}).status, 0);
  EXPECT_EQ(read_file(saved), xml);
  EXPECT_NE(pdf_text(pdf_).find("Hello invoice"), std::string::npos);
}

TEST_F(PdfAttachment, ReplacesAnEarlierAttachmentInsteadOfAddingOne) {
  // The first run differs in both content and date, so a value surviving from it cannot pass for
  // the second run's.
  ASSERT_EQ(attach_xml(pdf_, "<old/>", "D:20261201000000Z"), "");
  ASSERT_EQ(attach_xml(pdf_, xml, "D:20261218163000Z"), "");
  attachment a = read_attachment(pdf_, "factur-x.xml");
  ASSERT_EQ(a.error, "");
  EXPECT_EQ(a.content, xml);
  EXPECT_EQ(a.mod_date, "D:20261218163000Z");
  EXPECT_TRUE(a.listed_in_af);
  EXPECT_EQ(listing(), "1 embedded files\n1: factur-x.xml\n");
  // One /AF entry: the qpdf tool shows the catalogue.
  run_result json = run_program({"qpdf", "--json=2", "--json-key=qpdf", pdf_});
  ASSERT_EQ(json.status, 0) << json.err;
  std::smatch m;
  // Captures the text between the brackets of the array. An indirect reference is printed like "12
  // 0 R", so the number of R letters is the number of entries.
  ASSERT_TRUE(std::regex_search(json.out, m, std::regex("\"/AF\": \\[([^\\]]*)\\]"))) << json.out;
  std::string af = m[1].str();
  EXPECT_EQ(std::count(af.begin(), af.end(), 'R'), 1) << af;
  // Two replacements in a row leave no temporary file behind.
  EXPECT_EQ(names(), std::vector<std::string>{"invoice_a_16671_2027-01-17.pdf"});
}

// The XMP packet a PDF reader's own tool finds in the catalogue: what
// hybrid_invoice_xmp() wrote, byte for byte, read by xmllint. Attaching
// again replaces it.
TEST_F(PdfAttachment, DescribesTheHybridInvoiceInTheCataloguesXmp) {
  ASSERT_EQ(attach_xml(pdf_, "<old/>", "D:20261201000000Z"), "");
  ASSERT_EQ(attach_xml(pdf_, xml, "D:20261218163000Z"), "");
  run_result meta = run_program({"pdfinfo", "-meta", pdf_});
  ASSERT_EQ(meta.status, 0) << meta.err;
  // The expected packet is built by a separate call, so the comparison also needs the packet to be
  // the same each time, with no clock time or random id in it.
  result<std::string> xmp = hybrid_invoice_xmp("factur-x.xml");
  ASSERT_EQ(xmp.error(), "");
  EXPECT_EQ(meta.out, xmp.value() + "\n");  // pdfinfo ends it with a line of its own
  EXPECT_EQ(meta.out.find("pdfaid"), std::string::npos) << "the PDF is not PDF/A and must not claim it";
  EXPECT_EQ(meta.out.find("<x:xmpmeta"), meta.out.rfind("<x:xmpmeta")) << "one packet";

  std::string packet = dir_.path() + "/meta.xml";
  write_file(packet, meta.out);
  // Evaluates one XPath on the saved packet. It uses EXPECT because gtest's ASSERT macros return
  // void and cannot stand in a lambda that returns a string; after a failure the output is still
  // returned and compared.
  auto xpath = [&](const std::string& path) {
    run_result r = run_program({"xmllint", "--xpath", path, packet});
    EXPECT_EQ(r.status, 0) << path << "\n" << r.err;
    return r.out;
  };
  // Elements are matched by local name and namespace URI, since xmllint's --xpath has no prefixes
  // registered for the query.
  const std::string fx = "namespace-uri()='urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#'";
  auto value = [&](const char* name) {
    // string() of an empty match prints just a line end, so a missing property fails the
    // comparison instead of stopping the test.
    return xpath("string(/*/*/*[local-name()='Description']/*[local-name()='" + std::string(name) + "' and " + fx +
                 "])");
  };
  EXPECT_EQ(value("DocumentType"), "INVOICE\n");
  EXPECT_EQ(value("DocumentFileName"), "factur-x.xml\n");
  EXPECT_EQ(value("Version"), "1.0\n");
  EXPECT_EQ(value("ConformanceLevel"), "EN 16931\n");
  // The extension schema describes those four properties of that namespace.
  const std::string schema = "//*[local-name()='schemas']/*/*[*[local-name()='namespaceURI'] = "
                             "'urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#'][*[local-name()='prefix'] = 'fx']";
  EXPECT_EQ(xpath(schema + "//*[local-name()='li']/*[local-name()='name']/text()"),
            "DocumentFileName\nDocumentType\nVersion\nConformanceLevel\n");
  // Together with the list of names above, a count of 4 shows that each described property has the
  // value type Text.
  EXPECT_EQ(xpath("count(" + schema + "//*[local-name()='li']/*[local-name()='valueType'][. = 'Text'])"), "4\n");

  // The PDF stays readable, its page and attachment with it.
  run_result info = run_program({"pdfinfo", pdf_});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Metadata Stream: yes\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
  EXPECT_EQ(listing(), "1 embedded files\n1: factur-x.xml\n");
  EXPECT_NE(pdf_text(pdf_).find("Hello invoice"), std::string::npos);
}

TEST_F(PdfAttachment, ReportsAFileThatIsNotAPdfAndLeavesItAlone) {
  write_file(pdf_, "not a pdf at all");
  std::string error = attach_xml(pdf_, xml, "D:20261218163000Z");
  // rfind() with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(error.rfind(pdf_ + ": ", 0), 0u) << error;
  EXPECT_EQ(read_file(pdf_), "not a pdf at all");
  EXPECT_EQ(names(), std::vector<std::string>{"invoice_a_16671_2027-01-17.pdf"});
}

TEST_F(PdfAttachment, ReportsAMissingPdf) {
  std::string missing = dir_.path() + "/none.pdf";
  std::string error = attach_xml(missing, xml, "D:20261218163000Z");
  EXPECT_EQ(error.rfind(missing + ": ", 0), 0u) << error;
  // A failed attach must not create the file it was asked to change.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(read_attachment(missing, "factur-x.xml").error.rfind(missing + ": ", 0), 0u);
}

// The PDF is used just as converted. It is readable, so the error must name the absent attachment
// and not a parsing problem.
TEST_F(PdfAttachment, ReportsAPdfWithoutTheAttachment) {
  attachment a = read_attachment(pdf_, "factur-x.xml");
  EXPECT_EQ(a.error, pdf_ + ": no embedded file factur-x.xml");
}

TEST(PdfDate, IsUtcInPdfDateForm) {
  // regex_match() covers the whole string: "20" and twelve more digits make the fourteen of date
  // and time. The form is checked, not the time itself.
  EXPECT_TRUE(std::regex_match(pdf_date_now(), std::regex("D:20[0-9]{12}Z"))) << pdf_date_now();
}

TEST(WholePdf, NeedsItsHeaderAndItsEndMarker) {
  // "%PDF-%%EOF" is the shortest text accepted, while either marker alone is refused, as is a
  // blank before the header or text after the end marker.
  const std::pair<std::string, bool> cases[] = {
      {"%PDF-1.7\n...\n%%EOF", true},
      {"%PDF-1.7\n...\n%%EOF\r\n \n", true},  // line ends and blanks after the marker
      {"%PDF-%%EOF", true},
      {"%PDF-1.7\n...\n%%EO", false},           // cut short
      {"%PDF-1.7\n...\n%%EOF\ttrailing", false},
      {"PDF-1.7\n%%EOF", false},
      {" %PDF-1.7\n%%EOF", false},
      {"%PDF-", false},
      {"%%EOF", false},
      {"", false},
  };
  for (const auto& [content, whole] : cases) EXPECT_EQ(is_whole_pdf(content), whole) << '"' << content << '"';
}

}  // namespace
}  // namespace qalo::invoice_tool::einvoice
