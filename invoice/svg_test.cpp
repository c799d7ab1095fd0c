#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "invoice/invoice.h"
#include "invoice/test_home.h"
#include "qalo/gov/io/read_file.h"

namespace qalo::bz {
namespace {

using namespace std::string_literals;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using testing::complete_record;
using testing::exists;
using testing::read_file;
using testing::write_file;

const char* const every_token =
    "ID=<:ID:>|ISSUE=<:ISSUE_DATE:>|DUE=<:DUE_DATE:>|REF=<:CLIENT_REF:>|"
    "A1=<:CLI_ADDR1:>|A2=<:CLI_ADDR2:>|A3=<:CLI_ADDR3:>|CONCEPT=<:CONCEPT:>|"
    "SUB=<:SUBTOTAL:>|VAT=<:TOTAL_VAT:>|TOTAL=<:TOTAL:>";

class Svg : public testing::invoice_home {
 protected:
  void SetUp() override {
    invoice_home::SetUp();
    init_home();
  }
  void use_template(const std::string& text) { write_file(inv() + "/template.svg", text); }
  // The record's SVG after a successful generate_svg.
  std::string render(const invoice& r) {
    EXPECT_TRUE(r.generate_svg());
    return read_file(r.outbox_path(".svg"));
  }

  static invoice addressed() {
    invoice r = complete_record();
    r.cli_addr1 = "1 High Street";
    r.cli_addr2 = "Leeds";
    r.cli_addr3 = "LS1 1AA";
    return r;
  }
  static invoice closed_as(std::uint64_t id, const std::string& file_tag) {
    invoice r = addressed();
    r.file_tag = file_tag;
    r.id = id;
    r.total = 121;
    r.closed = true;
    return r;
  }
};

TEST_F(Svg, ClosedRecordFillsEveryToken) {
  use_template(every_token);
  const invoice r = closed_as(42, "acme");
  EXPECT_EQ(r.outbox_path(".svg"), inv() + "/outbox/invoice_acme_42_2021-03-31.svg");
  EXPECT_EQ(render(r),
            "ID=42|ISSUE=2021-03-01|DUE=2021-03-31|REF=ACME-7|A1=1 High Street|A2=Leeds|A3=LS1 1AA|"
            "CONCEPT=Consulting, March|SUB=\xC2\xA3 100|VAT=\xC2\xA3 21|TOTAL=\xC2\xA3 121");
}

TEST_F(Svg, OpenRecordHasNoNumberAndNoTotal) {
  use_template(every_token);
  invoice r = addressed();
  r.total = 121;
  EXPECT_EQ(r.outbox_path(".svg"), inv() + "/outbox/invoice__18446744073709551615_2021-03-31.svg");
  EXPECT_EQ(render(r),
            "ID=--INVALID--|ISSUE=2021-03-01|DUE=2021-03-31|REF=ACME-7|A1=1 High Street|A2=Leeds|A3=LS1 1AA|"
            "CONCEPT=Consulting, March|SUB=\xC2\xA3 100|VAT=\xC2\xA3 21|TOTAL=--INVALID--");
}

TEST_F(Svg, TotalIsShownAsTheRecordHoldsIt) {
  use_template("<:TOTAL:>");
  invoice r = closed_as(7, "");
  r.total = 500;  // e.g. restored from a text form; never recomputed
  EXPECT_EQ(render(r), "\xC2\xA3 500");
}

TEST_F(Svg, BytesOutsideTheTokensAreKept) {
  struct {
    std::string text, filled;
  } const cases[] = {
      {"", ""},
      {"no tokens at all\r\n", "no tokens at all\r\n"},
      {"\xff\xfe\0<:ID\n:> <:id:>\xc3"s, "\xff\xfe\0<:ID\n:> <:id:>\xc3"s},
      {"<:ID:> and <:ID:><:ID:>\n", "42 and 4242\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    use_template(c.text);
    EXPECT_EQ(render(closed_as(42, "acme")), c.filled);
  }
}

TEST_F(Svg, TextValuesAreEscapedForXml) {
  use_template("<:CLIENT_REF:>|<:CONCEPT:>|<:CLI_ADDR1:>");
  invoice r = closed_as(42, "acme");
  r.client_ref = "Smith & Sons <Ltd> \"quoted\" 'single'";
  r.concept = "<:TOTAL:> and <:ISSUE_DATE:>";
  r.cli_addr1 = "\xff\xc3 tab\tline\n&amp;";
  EXPECT_EQ(render(r),
            "Smith &amp; Sons &lt;Ltd&gt; &quot;quoted&quot; &apos;single&apos;|"
            "&lt;:TOTAL:&gt; and &lt;:ISSUE_DATE:&gt;|"
            "\xff\xc3 tab\tline\n&amp;amp;");
}

TEST_F(Svg, EscapedDocumentIsWellFormed) {
  use_template(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
      "<text x=\"1\" y=\"10\" data-ref=\"<:CLIENT_REF:>\">&lt;<:CONCEPT:>&gt;</text>"
      "<text x=\"1\" y=\"20\" data-due='<:DUE_DATE:>'><:CLI_ADDR1:></text></svg>\n");
  invoice r = closed_as(42, "acme");
  r.client_ref = "Smith & Sons \"Ltd\"";
  r.concept = "<image href=\"file:///etc/passwd\"/>";
  r.due_date = "it's due";
  r.cli_addr1 = "</text></svg>";
  ASSERT_TRUE(r.generate_svg());
  int status = -1;
  const std::string said = testing::run("xmllint --noout " + testing::quoted(r.outbox_path(".svg")) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << said;
}

TEST_F(Svg, SlashAndNulInFileNamePartsBecomeHyphens) {
  use_template("x");
  invoice r = closed_as(42, "a/b\0c"s);
  r.due_date = "/2021/03/31\0"s;
  const std::string name = inv() + "/outbox/invoice_a-b-c_42_-2021-03-31-";
  EXPECT_EQ(r.outbox_path(".svg"), name + ".svg");
  EXPECT_EQ(r.outbox_path(".pdf"), name + ".pdf");
  ASSERT_TRUE(r.generate_svg());
  EXPECT_EQ(testing::entries(inv() + "/outbox"), std::vector<std::string>{"invoice_a-b-c_42_-2021-03-31-.svg"});
}

TEST_F(Svg, EachCallReadsTheTemplateAnewAndOverwrites) {
  const invoice r = closed_as(42, "acme");
  use_template("a long first template <:ID:>");
  EXPECT_EQ(render(r), "a long first template 42");
  use_template("<:ID:>");
  EXPECT_EQ(render(r), "42");
}

TEST_F(Svg, MissingTemplateCreatesNothing) {
  const std::string path = inv() + "/template.svg";
  std::vector<unsigned char> unused;
  const char* reader_error = qalo::gov::io::read_file_(path, unused);
  ASSERT_NE(reader_error, nullptr);

  CaptureStderr();
  EXPECT_FALSE(complete_record().generate_svg());
  EXPECT_EQ(GetCapturedStderr(), reader_error + ". Cannot read invoice template "s + path + "\n");
  EXPECT_FALSE(exists(inv() + "/outbox"));
}

TEST_F(Svg, FileThatCannotBeWrittenIsReported) {
  use_template("x");
  const invoice r = closed_as(42, "acme");
  struct {
    const char* what;
    std::string in_the_way;
  } const cases[] = {
      {"outbox is a file", inv() + "/outbox"},
      {"SVG path is a directory", r.outbox_path(".svg")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(inv() + "/outbox");
    if (c.in_the_way == inv() + "/outbox") {
      write_file(c.in_the_way, "");
    } else {
      std::filesystem::create_directories(c.in_the_way);
    }
    CaptureStderr();
    EXPECT_FALSE(r.generate_svg());
    EXPECT_EQ(GetCapturedStderr(), "error writing file " + r.outbox_path(".svg") + "\n");
  }
}

TEST_F(Svg, RefusedWhileTheInvoiceHomeIsNotSet) {
  invoice::homedir.clear();
  const bool root_outbox = exists("/outbox");
  CaptureStderr();
  EXPECT_FALSE(closed_as(42, "acme").generate_svg());
  EXPECT_EQ(GetCapturedStderr(), "invoice home is not set; call init first\n");
  EXPECT_EQ(exists("/outbox"), root_outbox);
}

}  // namespace
}  // namespace qalo::bz
