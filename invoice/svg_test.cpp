/*
 * Checks how an invoice record becomes an SVG in the outbox, and what is printed, returned and
 * left on disk when that fails. A test usually writes template.svg into a fresh invoice home,
 * builds a record in memory and compares the resulting bytes with a literal. Successful output
 * mostly goes through the fixture's render; failures are seen by capturing standard error or by
 * passing a diagnostics string. The template must be in place before generate_svg runs, because
 * that call reads it. Some tests clear the static invoice::homedir and rely on the base fixture to
 * restore it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

// The label before each token and the bar after it show, in a failed comparison, which value is
// wrong or has landed in another's place.
const char* const every_token =
    "ID=<:ID:>|ISSUE=<:ISSUE_DATE:>|DUE=<:DUE_DATE:>|REF=<:CLIENT_REF:>|"
    "A1=<:CLI_ADDR1:>|A2=<:CLI_ADDR2:>|A3=<:CLI_ADDR3:>|CONCEPT=<:CONCEPT:>|"
    "SUB=<:SUBTOTAL:>|VAT=<:TOTAL_VAT:>|TOTAL=<:TOTAL:>";

class Svg : public testing::invoice_home {
 protected:
  // The base SetUp comes first: it makes the directories that init_home fills and saves the
  // process-wide state that init_home changes.
  void SetUp() override {
    invoice_home::SetUp();
    init_home();
  }
  void use_template(const std::string& text) { write_file(inv() + "/template.svg", text); }
  // The record's SVG after a successful generate_svg.
  std::string render(const invoice& r) {
    // EXPECT, not ASSERT: a fatal assertion needs a function returning void. After a failure the
    // read below still runs and may report a second one.
    EXPECT_TRUE(r.generate_svg());
    return read_file(r.outbox_path(".svg"));
  }

  // The record is still open; closed_as builds on it for tests that need a number and a total.
  static invoice addressed() {
    invoice r = complete_record();
    r.cli_addr1 = "1 High Street";
    r.cli_addr2 = "Leeds";
    r.cli_addr3 = "LS1 1AA";
    return r;
  }
  // Sets the closed state by hand instead of calling close(), so a test picks the number itself
  // and no counter is involved. The total of 121 agrees with the subtotal of 100 and VAT of 21
  // that the record shows.
  static invoice closed_as(std::uint64_t id, const std::string& file_tag) {
    invoice r = addressed();
    r.file_tag = file_tag;
    r.id = id;
    r.total = 121;
    r.closed = true;
    return r;
  }
};

// The file name joins the tag, the number and the due date, not the issue date. "\xC2\xA3" is the
// pound sign in UTF-8.
TEST_F(Svg, ClosedRecordFillsEveryToken) {
  use_template(every_token);
  const invoice r = closed_as(42, "acme");
  EXPECT_EQ(r.outbox_path(".svg"), inv() + "/outbox/invoice_acme_42_2021-03-31.svg");
  EXPECT_EQ(render(r),
            "ID=42|ISSUE=2021-03-01|DUE=2021-03-31|REF=ACME-7|A1=1 High Street|A2=Leeds|A3=LS1 1AA|"
            "CONCEPT=Consulting, March|SUB=\xC2\xA3 100|VAT=\xC2\xA3 21|TOTAL=\xC2\xA3 121");
}

// An open record still has a path: its id is 2^64 - 1, the largest 64-bit value, and the empty tag
// leaves two underscores in a row. The total is set to 121 on purpose, to show that being open,
// not lacking a value, gives --INVALID--.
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
  // Differs from 100 + 21 = 121, so a recomputed total would show.
  r.total = 500;  // e.g. restored from a text form; never recomputed
  EXPECT_EQ(render(r), "\xC2\xA3 500");
}

// Near misses such as a token split by a line end or written in lower case are plain text. The s
// suffix keeps the NUL byte inside the literal, which would otherwise end there.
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

// Values count as raw text, so "&amp;" is escaped again to "&amp;amp;". A value that spells a
// token comes out escaped and is not filled in. Control characters and bytes that are not valid
// UTF-8 pass through unchanged.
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

// The tokens stand in a double-quoted attribute, a single-quoted attribute and element text, and
// each value holds characters that would end its own context if left unescaped.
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
  // The due date is also part of the file name, so the path holds a space and an apostrophe and
  // must be quoted for the shell. run returns only standard output; 2>&1 brings the parser's
  // messages into the failure text.
  const std::string said = testing::run("xmllint --noout " + testing::quoted(r.outbox_path(".svg")) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << said;
}

// Each slash or NUL becomes one hyphen, so "/2021/03/31" plus a NUL gives "-2021-03-31-". A slash
// left in would name a subdirectory, and a NUL would cut the path short in system calls.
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

// The second text is shorter than the first, so bytes left over from the earlier file would show.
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
  // Asks the reader itself for its error text, so the expectation below does not depend on the
  // wording.
  const char* reader_error = qalo::gov::io::read_file_(path, unused);
  // Must be fatal: adding a null pointer to a string below would be undefined behaviour.
  ASSERT_NE(reader_error, nullptr);

  CaptureStderr();
  EXPECT_FALSE(complete_record().generate_svg());
  EXPECT_EQ(GetCapturedStderr(), reader_error + ". Cannot read invoice template "s + path + "\n");
  // The template is read before the outbox is made, so this failure leaves no empty directory.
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
    // Clears the previous obstacle: the first case leaves a plain file where the second needs a
    // directory.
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

using tokens = std::vector<std::pair<std::string, std::string>>;

// Values are never scanned again: with @A@ standing for "@B@" and @B@ for "b", "@A@|@B@" gives
// "@B@|b". At one position the longest token wins, so "@AB@ @A@" with @A as 1 and @AB@ as 2 gives
// "2 1@". For equal texts the record's token comes first, then the earlier extra one.
TEST_F(Svg, AllTokensAreReplacedInOnePass) {
  struct {
    const char* what;
    std::string text;
    tokens extra;
    void (*change)(invoice&);
    std::string filled;
  } const cases[] = {
      {"extra tokens escaped like the texts", "<:SELLER:>|<:IBAN:>|<:ID:>",
       {{"<:SELLER:>", "Jones & Co <plc>"}, {"<:IBAN:>", "GB29 'NWBK'"}}, [](invoice&) {},
       "Jones &amp; Co &lt;plc&gt;|GB29 &apos;NWBK&apos;|42"},
      {"every occurrence", "@X@@X@ @X", {{"@X", "y"}}, [](invoice&) {}, "y@y@ y"},
      {"a client holding an extra token's text", "<:CLIENT_REF:>|@@NOTE@@", {{"@@NOTE@@", "paid"}},
       [](invoice& r) { r.client_ref = "@@NOTE@@"; }, "@@NOTE@@|paid"},
      {"an extra value holding a record token", "[@A@]|<:CONCEPT:>", {{"@A@", "<:CONCEPT:>"}, {"@B@", "@A@"}},
       [](invoice& r) { r.concept = "@B@"; }, "[&lt;:CONCEPT:&gt;]|@B@"},
      {"an extra value holding an unescaped token", "@A@|@B@", {{"@A@", "@B@"}, {"@B@", "b"}}, [](invoice&) {},
       "@B@|b"},
      {"a token made up of a value and the text around it", "<:CLI_ADDR<:ID:>:>", {}, [](invoice& r) { r.id = 1; },
       "<:CLI_ADDR1:>"},
      {"the longer token wins where both start", "@AB@ @A@", {{"@A", "1"}, {"@AB@", "2"}}, [](invoice&) {},
       "2 1@"},
      {"the record's token before an extra one of the same text", "<:ID:>", {{"<:ID:>", "7"}}, [](invoice&) {},
       "42"},
      {"the earlier extra token of the same text", "@", {{"@", "first"}, {"@", "second"}}, [](invoice&) {},
       "first"},
      {"an empty extra token is ignored", "a<:ID:>b", {{"", "!"}}, [](invoice&) {}, "a42b"},
      {"an extra token absent from the template", "<:ID:>", {{"@NONE@", "x"}}, [](invoice&) {}, "42"},
      {"a one-byte token beside a longer one of its first byte", "@@ @<:ID:>", {{"@", "1"}, {"@@", "2"}},
       [](invoice&) {}, "2 142"},
      {"a token cut short by the end of the text", "<:ID:><:ID:", {}, [](invoice&) {}, "42<:ID:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    use_template(c.text);
    // Built anew for each case, since change alters it.
    invoice r = closed_as(42, "acme");
    c.change(r);
    std::string diagnostics;
    CaptureStderr();
    EXPECT_TRUE(r.generate_svg(c.extra, diagnostics));
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(diagnostics, "");
    EXPECT_EQ(read_file(r.outbox_path(".svg")), c.filled);
    EXPECT_EQ(r.fill_template(c.text, c.extra), c.filled) << "filled in memory as generate_svg writes it";
  }
}

TEST_F(Svg, FormsWithoutExtraTokensLeaveOtherTokensAlone) {
  use_template("<:ID:> <:SELLER:>");
  const invoice r = closed_as(42, "acme");
  EXPECT_EQ(render(r), "42 <:SELLER:>");
  // Starts with text in it, to show that success neither clears the string nor adds to it.
  std::string diagnostics = "kept\n";
  ASSERT_TRUE(r.generate_svg(diagnostics));
  EXPECT_EQ(diagnostics, "kept\n");
  EXPECT_EQ(read_file(r.outbox_path(".svg")), "42 <:SELLER:>");
}

// The printing member shows each line as it always did; the other form
// returns the same lines with the system's cause and prints nothing.
TEST_F(Svg, FailuresAsPrintedAndAsReturned) {
  const invoice r = closed_as(42, "acme");
  const std::string svg = r.outbox_path(".svg");
  const std::string template_path = inv() + "/template.svg";
  std::vector<unsigned char> unused;
  // Taken while the template does not exist yet; once it did, the reader would return null, from
  // which no string can be made.
  const std::string reader_error = qalo::gov::io::read_file_(template_path, unused);
  invoice long_tag = r;
  // With the other parts the name comes to 276 bytes, above the 255 that common Linux file systems
  // allow for one name.
  long_tag.file_tag = std::string(250, 't');
  const std::string long_svg = long_tag.outbox_path(".svg");
  struct {
    const char* what;
    void (*prepare)(const std::string& inv, const std::string& svg);
    // A reference, so r and long_tag must outlive the table.
    const invoice& record;
    std::string printed, returned;
  } const cases[] = {
      {"no template", [](const std::string& inv, const std::string&) { std::filesystem::remove(inv + "/template.svg"); },
       r, reader_error + ". Cannot read invoice template " + template_path + "\n",
       reader_error + ". Cannot read invoice template " + template_path + "\n"},
      {"outbox is a file", [](const std::string& inv, const std::string&) { write_file(inv + "/outbox", ""); }, r,
       "error writing file " + svg + "\n", "error writing file " + svg + ": Not a directory\n"},
      {"SVG path is a directory",
       [](const std::string&, const std::string& svg) { std::filesystem::create_directories(svg); }, r,
       "error writing file " + svg + "\n", "error writing file " + svg + ": Is a directory\n"},
      {"file name too long",
       [](const std::string& inv, const std::string&) { std::filesystem::create_directory(inv + "/outbox"); },
       long_tag,
       "error writing file " + long_svg + "\n", "error writing file " + long_svg + ": File name too long\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(inv() + "/outbox");
    use_template("<:ID:>");
    c.prepare(inv(), svg);
    // Taken after prepare, so the obstacle itself counts as present. The long-name case makes the
    // outbox beforehand, so that its creation does not show up as a difference.
    const auto before = testing::tree(inv());

    CaptureStderr();
    EXPECT_FALSE(c.record.generate_svg());
    EXPECT_EQ(GetCapturedStderr(), c.printed);

    // The earlier line must survive: messages are appended, not assigned.
    std::string diagnostics = "earlier\n";
    CaptureStderr();
    EXPECT_FALSE(c.record.generate_svg(diagnostics));
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(diagnostics, "earlier\n" + c.returned);

    diagnostics.clear();
    EXPECT_FALSE(c.record.generate_svg({{"@", "x"}}, diagnostics));
    EXPECT_EQ(diagnostics, c.returned);
    EXPECT_EQ(testing::tree(inv()), before) << "a failed write left something behind";
  }

  // Comes after the loop, whose cases need the home to be set.
  invoice::homedir.clear();
  std::string diagnostics;
  CaptureStderr();
  EXPECT_FALSE(r.generate_svg(diagnostics));
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(diagnostics, "invoice home is not set; call init first\n");
}

// The outbox is made again when it has gone since the last file; the new
// file gets the bits of the umask.
TEST_F(Svg, DeletedOutboxIsMadeAgain) {
  const invoice r = closed_as(42, "acme");
  use_template("<:ID:>");
  ASSERT_EQ(render(r), "42");
  std::filesystem::remove_all(inv() + "/outbox");
  // The umask belongs to the whole process, so it is put back before the assertion, which would
  // leave the function on failure.
  const mode_t saved = ::umask(027);
  const bool made = r.generate_svg();
  ::umask(saved);
  ASSERT_TRUE(made);
  EXPECT_EQ(read_file(r.outbox_path(".svg")), "42");
  struct stat st {};
  ASSERT_EQ(::stat(r.outbox_path(".svg").c_str(), &st), 0);
  // 0666 less 027 is 0640; the mask 07777 drops the file type bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(testing::entries(inv() + "/outbox"), std::vector<std::string>{"invoice_acme_42_2021-03-31.svg"});
}

// The new file replaces the old one's name instead of overwriting its bytes:
// another link to the old file keeps the old content, and no temporary file
// stays beside it.
TEST_F(Svg, RenamedOntoItsNameWhenComplete) {
  const invoice r = closed_as(42, "acme");
  use_template("first <:ID:>");
  ASSERT_EQ(render(r), "first 42");
  // Lies outside the outbox, so the listing at the end counts only what generate_svg left there.
  // Writing into the old file in place would change what this link reads.
  const std::string other_link = home() + "/old.svg";
  ASSERT_EQ(::link(r.outbox_path(".svg").c_str(), other_link.c_str()), 0);
  use_template("second <:ID:>");
  EXPECT_EQ(render(r), "second 42");
  EXPECT_EQ(read_file(other_link), "first 42");
  EXPECT_EQ(testing::entries(inv() + "/outbox"), std::vector<std::string>{"invoice_acme_42_2021-03-31.svg"});
}

// Filled in memory, the template is the caller's: neither the home's
// template.svg nor the outbox is touched, nor needed.
TEST_F(Svg, FillTemplateTouchesNoFile) {
  // The words "home" and "own" tell which of the two templates was filled.
  use_template("home <:ID:>");
  invoice r = closed_as(42, "acme");
  r.client_ref = "Smith & Sons";
  EXPECT_EQ(r.fill_template("own <:ID:> <:CLIENT_REF:> <:SELLER:>", {{"<:SELLER:>", "A<B"}}),
            "own 42 Smith &amp; Sons A&lt;B");
  EXPECT_EQ(testing::entries(inv() + "/outbox"), std::vector<std::string>{});
  invoice::homedir.clear();
  EXPECT_EQ(r.fill_template("<:ID:>", {}), "42");
}

TEST_F(Svg, RefusedWhileTheInvoiceHomeIsNotSet) {
  invoice::homedir.clear();
  // With an empty home the outbox path would start at the root directory. The state before and
  // after is compared because the machine may already have such an entry.
  const bool root_outbox = exists("/outbox");
  CaptureStderr();
  EXPECT_FALSE(closed_as(42, "acme").generate_svg());
  EXPECT_EQ(GetCapturedStderr(), "invoice home is not set; call init first\n");
  EXPECT_EQ(exists("/outbox"), root_outbox);
}

}  // namespace
}  // namespace qalo::bz
