// Field values chosen to break the SVG or the file names. Values that XML can
// carry give a well-formed SVG with the template's structure, a PDF, and
// files in the outbox only. Values that XML cannot carry go into the SVG
// unchanged and make the converter fail, which generate_pdf() reports.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "invoice/test_home.h"

namespace qalo::faults {
namespace {

using namespace std::string_literals;
using qalo::bz::invoice;
using qalo::bz::testing::complete_record;
using qalo::bz::testing::quoted;
using qalo::bz::testing::read_file;
using qalo::bz::testing::run;
using qalo::bz::testing::tree;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

struct hostile {
  const char* what;
  std::string text;       // goes into every text field the template shows
  std::string file_tag;
  std::string due_date;
};

// The 1 MiB value is rendered to SVG only: the converter's text layout time
// grows with the square of a text's length (seconds at tens of KiB), so its
// PDF would take hours.
std::string mebibyte() {
  std::string s;
  while (s.size() < (1u << 20)) s += "Lorem <ipsum> & \"dolor\" 'sit' amet <:TOTAL:> ";
  s.resize(1u << 20);
  return s;
}

const std::vector<hostile>& xml_safe() {
  static const std::vector<hostile> cases = {
      {"markup", "<image href=\"file:///etc/passwd\" width=\"210\" height=\"297\"/></text><text>x", "", "2021-03-31"},
      {"entities", "&amp; &lt; &#x41; &#0; &nosuch; & &", "", "2021-03-31"},
      {"quotes", "\"double\" 'single' \"'mixed'\" attr=\"x\"", "", "2021-03-31"},
      {"template tokens", "<:ID:><:TOTAL:><:CONCEPT:> <:DUE_DATE:>", "", "2021-03-31"},
      {"CDATA end, comment, processing instruction", "]]> <![CDATA[x]]> <!-- c --> <?xml version=\"1.0\"?>", "", "2021-03-31"},
      {"slashes and parent steps", "plain", "../../../escaped", "/etc/cron.d/x"},
      {"dot-dot alone", "plain", "..", ".."},
      {"leading dash", "plain", "-rf", "--output=x"},
      {"NUL and slash in file_tag", "plain", "a\0b/c"s, "2021-03-31"},
  };
  return cases;
}

const std::vector<hostile>& xml_unsafe() {
  static const std::vector<hostile> cases = {
      {"control bytes", "bell\x07 escape\x1b[31m backspace\x08 vt\x0b", "", "2021-03-31"},
      {"NUL byte", "before\0after"s, "", "2021-03-31"},
      {"bytes 0xFF 0xFE", "x\xff\xfey", "", "2021-03-31"},
      {"lone continuation byte", "x\x80y", "", "2021-03-31"},
      {"truncated sequence", "x\xc3", "", "2021-03-31"},
      {"overlong slash", "x\xc0\xafy", "", "2021-03-31"},
      {"encoded surrogate", "x\xed\xa0\x80y", "", "2021-03-31"},
      {"NUL in due_date", "plain", "", "2021\0-03"s},
  };
  return cases;
}

invoice record_with(const hostile& h) {
  invoice r = complete_record();
  r.file_tag = h.file_tag;
  r.issue_date = r.client_ref = r.cli_addr1 = r.cli_addr2 = r.cli_addr3 = r.concept = h.text;
  r.due_date = h.due_date;
  return r;
}

// What the outbox file name rule gives, with '/' and NUL written as '-'.
std::string name_part(std::string s) {
  for (char& c : s) {
    if (c == '/' || c == '\0') c = '-';
  }
  return s;
}

std::string file_name(const invoice& r, const std::string& ext) {
  return "invoice_" + name_part(r.file_tag) + "_" + std::to_string(r.id) + "_" + name_part(r.due_date) + ext;
}

class HostileFields : public qalo::bz::testing::invoice_home {
 protected:
  void SetUp() override {
    invoice_home::SetUp();
    init_home();
    use_default_template();
  }
  std::string outbox() const { return inv() + "/outbox/"; }

  // xmllint's exit status on `svg` with `options`; its output in `out`.
  static int xmllint(const std::string& options, const std::string& svg, std::string& out) {
    int status = -1;
    out = run("xmllint " + options + " " + quoted(svg) + " 2>&1", &status);
    return status;
  }

  // The number of elements in a well-formed SVG.
  int elements(const std::string& svg) {
    std::string out;
    EXPECT_EQ(xmllint("--xpath 'count(//*)'", svg, out), 0) << out;
    return std::atoi(out.c_str());
  }

  // Everything below the caller's home must be the invoice home's own files
  // and the outbox files of `rendered`.
  void expect_only_outbox_files(const std::vector<std::string>& rendered) {
    std::vector<std::string> expected = {"invoice", "invoice/lastiid", "invoice/outbox", "invoice/template.svg"};
    for (const auto& name : rendered) expected.push_back("invoice/outbox/" + name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tree(home()), expected);
  }
};

TEST_F(HostileFields, XmlSafeValuesGiveWellFormedSvgAndPdfInTheOutbox) {
  invoice plain = complete_record();
  ASSERT_EQ(plain.close(), "");
  ASSERT_TRUE(plain.generate_svg());
  const int template_elements = elements(outbox() + file_name(plain, ".svg"));
  std::vector<std::string> rendered = {file_name(plain, ".svg")};

  for (const hostile& h : xml_safe()) {
    SCOPED_TRACE(h.what);
    invoice r = record_with(h);
    ASSERT_EQ(r.close(), "");
    EXPECT_TRUE(r.generate_pdf());
    const std::string svg = outbox() + file_name(r, ".svg");
    std::string lint;
    EXPECT_EQ(xmllint("--noout", svg, lint), 0) << lint;
    EXPECT_EQ(elements(svg), template_elements) << "a field value changed the document's structure";
    EXPECT_EQ(read_file(outbox() + file_name(r, ".pdf")).compare(0, 5, "%PDF-"), 0);
    rendered.push_back(file_name(r, ".svg"));
    rendered.push_back(file_name(r, ".pdf"));
  }
  expect_only_outbox_files(rendered);
}

TEST_F(HostileFields, MebibyteValuesGiveWellFormedSvgHoldingThemWhole) {
  const std::string big = mebibyte();
  invoice r = record_with({"1 MiB", big, "", "2021-03-31"});
  ASSERT_EQ(r.close(), "");
  ASSERT_TRUE(r.generate_svg());
  const std::string svg = outbox() + file_name(r, ".svg");
  std::string lint;
  EXPECT_EQ(xmllint("--noout", svg, lint), 0) << lint.substr(0, 2000);
  // The document's text, unescaped by the parser, holds the value whole.
  std::string text;
  ASSERT_EQ(xmllint("--xpath 'string(/)'", svg, text), 0);
  EXPECT_NE(text.find(big), std::string::npos) << "no field came back whole";
  expect_only_outbox_files({file_name(r, ".svg")});
}

TEST_F(HostileFields, ValuesXmlCannotCarryAreWrittenUnchangedAndTheConverterFailureReported) {
  std::vector<std::string> rendered;
  for (const hostile& h : xml_unsafe()) {
    SCOPED_TRACE(h.what);
    invoice r = record_with(h);
    ASSERT_EQ(r.close(), "");
    ASSERT_TRUE(r.generate_svg());
    const std::string written = read_file(outbox() + file_name(r, ".svg"));
    EXPECT_NE(written.find(r.concept), std::string::npos) << "concept is not in the SVG byte for byte";
    EXPECT_NE(written.find(r.due_date), std::string::npos) << "due_date is not in the SVG byte for byte";
    CaptureStderr();
    EXPECT_FALSE(r.generate_pdf());
    const std::string said = GetCapturedStderr();
    // The converter's own complaint comes first; the library's line is last.
    const std::string line = "rsvg-convert exited with status 1\n";
    EXPECT_TRUE(said.size() >= line.size() && said.compare(said.size() - line.size(), line.size(), line) == 0)
        << said;
    rendered.push_back(file_name(r, ".svg"));
  }
  expect_only_outbox_files(rendered);
}

}  // namespace
}  // namespace qalo::faults
