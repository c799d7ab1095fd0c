/*
 * Checks generate_pdf() from the record to the files it leaves in the outbox. The call fills
 * template.svg into an SVG, then runs rsvg-convert from the search path on it, with a temporary
 * name beside the final PDF as output. Two kinds of test share one fixture: some run the real
 * converter and read the PDF back with pdftotext, others put a shell script named rsvg-convert on
 * the path to record arguments or to fail in a chosen way. The home directory, PATH and the static
 * invoice::homedir are shared state, so each test arranges them before it calls generate_pdf().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "invoice/invoice.h"
#include "invoice/test_home.h"
#include "qalo/gov/io/read_file.h"

namespace qalo::bz {
namespace {

using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using testing::complete_record;
using testing::exists;
using testing::quoted;
using testing::read_file;
using testing::write_file;
using testing::entries;

// Each text element sits at its own height, so pdftotext yields two separate lines that a test can
// match as plain substrings.
const char* const small_template =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<text x=\"5\" y=\"20\">No. <:ID:> for <:CLIENT_REF:></text>"
    "<text x=\"5\" y=\"40\">Total <:TOTAL:></text></svg>\n";

// Fixture whose tests start with an initialised home and small_template as the template. Tests
// that need another template, home or converter replace it themselves.
class Pdf : public testing::invoice_home {
 protected:
  void SetUp() override {
    invoice_home::SetUp();
    init_home();
    write_file(inv() + "/template.svg", small_template);
  }
  // The tag and the number given by close() both go into the outbox names, here
  // invoice_acme_16671_2021-03-31. The check is EXPECT_EQ because ASSERT_ macros return without a
  // value and cannot be used in a function that returns one.
  static invoice closed_record() {
    invoice r = complete_record();
    r.file_tag = "acme";
    EXPECT_EQ(r.close(), "");
    return r;
  }
  // The "-" sends the text to standard output, and 2>&1 adds the tool's own errors to it, so a
  // failed run shows its cause in the assertion message.
  std::string pdf_text(const std::string& pdf) {
    int status = -1;
    const std::string text = testing::run("pdftotext -layout " + quoted(pdf) + " - 2>&1", &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
  // A converter that records its arguments, one per line, writes "%PDF" to
  // its output and succeeds.
  std::string args_file() const { return home() + "/args"; }
  // The converter is called as -f pdf -o OUTPUT SVG, which makes "$4" the output and "$5" the SVG.
  // The doubled percent sign is printf's escape for a single one.
  void record_arguments() {
    put_on_path("rsvg-convert", "printf '%s\\n' \"$@\" > " + quoted(args_file()) + "; printf %%PDF > \"$4\"");
  }
  // The recorded arguments with the temporary output name's six random
  // characters replaced by "XXXXXX"; fails the test unless the output went
  // to `pdf` + "." and six such characters.
  std::string arguments_seen(const std::string& pdf) {
    std::string args = read_file(args_file());
    // The newlines around -o tie the match to a whole argument, so the same characters inside a
    // path are not taken for the option.
    const std::string output = "\n-o\n" + pdf + ".";
    const std::size_t at = args.find(output);
    EXPECT_NE(at, std::string::npos) << args;
    if (at == std::string::npos) return args;
    const std::size_t random = at + output.size();
    // The comparison is strict because the newline that ends the argument must still follow the
    // six characters.
    EXPECT_LT(random + 6, args.size());
    if (random + 6 >= args.size()) return args;
    // The search stops at the first character that is no letter or digit. It equals random + 6
    // only when exactly six such characters come before the newline; five or seven would give
    // another position.
    EXPECT_EQ(args.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", random), random + 6)
        << args;
    args.replace(random, 6, "XXXXXX");
    return args;
  }
};

TEST_F(Pdf, ConverterWritesThePdfBesideTheSvg) {
  invoice r = closed_record();
  // The ampersand must be escaped in the SVG for the converter to parse it, and it comes back from
  // the PDF as a plain "&".
  r.client_ref = "Smith & Sons";
  ASSERT_TRUE(r.generate_pdf());
  EXPECT_EQ(r.outbox_path(".pdf"), inv() + "/outbox/invoice_acme_16671_2021-03-31.pdf");
  EXPECT_TRUE(exists(r.outbox_path(".svg")));
  const std::string text = pdf_text(r.outbox_path(".pdf"));
  EXPECT_THAT(text, HasSubstr("No. 16671 for Smith & Sons"));
  // The two bytes C2 A3 are the pound sign in UTF-8.
  EXPECT_THAT(text, HasSubstr("Total \xC2\xA3 121"));
}

// A record that was never closed still converts: its file name carries 18446744073709551615, the
// largest 64-bit unsigned value, while the page shows --INVALID--. The empty file tag leaves two
// underscores in a row.
TEST_F(Pdf, OpenRecordIsConvertedUnderTheLargestNumber) {
  const invoice r = complete_record();
  ASSERT_TRUE(r.generate_pdf());
  const std::string name = inv() + "/outbox/invoice__18446744073709551615_2021-03-31";
  EXPECT_TRUE(exists(name + ".svg"));
  EXPECT_THAT(pdf_text(name + ".pdf"), HasSubstr("No. --INVALID-- for ACME-7"));
}

TEST_F(Pdf, DefaultTemplateMakesOneA4Page) {
  use_default_template();
  invoice r = complete_record();
  r.client_ref = "Smith & Sons Ltd";
  r.cli_addr1 = "1 High Street";
  r.cli_addr2 = "Leeds";
  r.cli_addr3 = "LS1 1AA";
  // The amounts have more digits than a stream's default precision of 6, which would print
  // 1.23457e+06. The total expected below is their sum, 1234567.891 + 259259.26 = 1493827.151,
  // with all three decimals kept.
  r.subtotal = 1234567.891;
  r.total_vat = 259259.26;
  ASSERT_EQ(r.close(), "");
  ASSERT_TRUE(r.generate_pdf());

  const std::string text = pdf_text(r.outbox_path(".pdf"));
  for (const char* shown : {"16671", "2021-03-01", "2021-03-31", "Smith & Sons Ltd", "1 High Street", "Leeds",
                            "LS1 1AA", "Consulting, March", "\xC2\xA3 1234567.891", "\xC2\xA3 259259.26",
                            "\xC2\xA3 1493827.151"}) {
    EXPECT_THAT(text, HasSubstr(shown));
  }
  const std::string info = testing::run("pdfinfo " + quoted(r.outbox_path(".pdf")));
  // The newline after the 1 keeps a count such as 10 from matching. The leading :: selects
  // GoogleTest's namespace, as plain testing names the invoice helpers here.
  EXPECT_THAT(info, ::testing::ContainsRegex("Pages: +1\n"));
  EXPECT_THAT(info, HasSubstr("(A4)"));
}

TEST_F(Pdf, FailingConverterIsReported) {
  // In the second script the shell kills itself through $$, so the process ends by signal 9 and
  // has no exit status to report.
  struct {
    const char* script;
    const char* line;
  } const cases[] = {
      {"exit 3", "rsvg-convert exited with status 3\n"},
      {"kill -KILL $$", "rsvg-convert was killed by signal 9\n"},
  };
  const invoice r = closed_record();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    put_on_path("rsvg-convert", c.script);
    CaptureStderr();
    EXPECT_FALSE(r.generate_pdf());
    EXPECT_EQ(GetCapturedStderr(), c.line);
    // The SVG is written before the converter starts, so it stays when the conversion fails.
    EXPECT_TRUE(exists(r.outbox_path(".svg")));
    EXPECT_FALSE(exists(r.outbox_path(".pdf")));
  }
}

TEST_F(Pdf, MissingConverterIsReported) {
  // PATH is set to this one empty directory, so the lookup finds no converter even on a machine
  // that has it installed.
  const std::string empty = home() + "/empty";
  std::filesystem::create_directory(empty);
  ::setenv("PATH", empty.c_str(), 1);
  const invoice r = closed_record();
  CaptureStderr();
  EXPECT_FALSE(r.generate_pdf());
  EXPECT_EQ(GetCapturedStderr(), "rsvg-convert cannot be started: No such file or directory\n");
  EXPECT_TRUE(exists(r.outbox_path(".svg")));
  EXPECT_FALSE(exists(r.outbox_path(".pdf")));
}

TEST_F(Pdf, PathsArriveAsSingleUnchangedArguments) {
  record_arguments();
  invoice r = complete_record();
  // Spaces, quotes, semicolons, $HOME and command substitutions would be split, expanded or run if
  // the command line passed through a shell. The test expects them to arrive as they are.
  r.file_tag = "a b 'c' \"d\"; rm -rf x; $HOME";
  r.due_date = "$(touch hit) `touch hit`; 31 March";
  ASSERT_EQ(r.close(), "");
  // Built after close(), because outbox_path() includes the number.
  const std::string expected =
      "-f\npdf\n-o\n" + r.outbox_path(".pdf") + ".XXXXXX\n" + r.outbox_path(".svg") + "\n";
  EXPECT_EQ(r.outbox_path(".pdf"), inv() + "/outbox/invoice_a b 'c' \"d\"; rm -rf x; $HOME_16671_"
                                           "$(touch hit) `touch hit`; 31 March.pdf");

  ASSERT_TRUE(r.generate_pdf());
  EXPECT_EQ(arguments_seen(r.outbox_path(".pdf")), expected);
  EXPECT_EQ(read_file(r.outbox_path(".pdf")), "%PDF");
  // Without this, the second check could pass on the arguments recorded by the first run.
  std::filesystem::remove(args_file());
  // Converting again hands over the same two paths.
  ASSERT_TRUE(r.generate_pdf());
  EXPECT_EQ(arguments_seen(r.outbox_path(".pdf")), expected);
  // A command substitution that ran would have left a file named hit in its working directory.
  EXPECT_FALSE(exists("hit"));
  EXPECT_FALSE(exists(inv() + "/outbox/hit"));
}

TEST_F(Pdf, RelativePathsCannotBeTakenForOptions) {
  // The home passed to init() below is relative, so the working directory must be the test's own
  // home first.
  ASSERT_EQ(::chdir(home().c_str()), 0);
  std::filesystem::create_directories("-x/invoice");
  write_file("-x/invoice/lastiid", "0");
  write_file("-x/invoice/template.svg", small_template);
  ASSERT_TRUE(invoice::init("-x"));
  record_arguments();
  const invoice r = closed_record();
  ASSERT_TRUE(r.generate_pdf());
  // The leading "./" keeps a path under "-x" from starting with a dash, which the converter would
  // read as an option.
  EXPECT_EQ(arguments_seen("./-x/invoice/outbox/invoice_acme_16671_2021-03-31.pdf"),
            "-f\npdf\n-o\n"
            "./-x/invoice/outbox/invoice_acme_16671_2021-03-31.pdf.XXXXXX\n"
            "./-x/invoice/outbox/invoice_acme_16671_2021-03-31.svg\n");
  EXPECT_EQ(read_file("-x/invoice/outbox/invoice_acme_16671_2021-03-31.pdf"), "%PDF");
}

// The printing member shows each line as it always did; the other forms
// return the same lines, with the system's cause where there is one, and
// print nothing. No temporary file is left in the outbox.
TEST_F(Pdf, FailuresAsPrintedAndAsReturned) {
  const invoice r = closed_record();
  const std::string pdf = r.outbox_path(".pdf");
  const std::string svg_name = "invoice_acme_16671_2021-03-31.svg";
  struct {
    const char* what;
    const char* converter;  // nullptr: none on the search path
    bool pdf_is_a_directory;
    // `printed` belongs to the form without arguments, `returned` to the forms that take a
    // diagnostics string. They differ only in the last case, where the returned line adds ": Is a
    // directory".
    std::string printed, returned;
  } const cases[] = {
      {"converter fails", "exit 3", false, "rsvg-convert exited with status 3\n",
       "rsvg-convert exited with status 3\n"},
      {"converter fails after writing part", "printf '%%PDF-1.' > \"$4\"; exit 1", false,
       "rsvg-convert exited with status 1\n", "rsvg-convert exited with status 1\n"},
      {"converter missing", nullptr, false, "rsvg-convert cannot be started: No such file or directory\n",
       "rsvg-convert cannot be started: No such file or directory\n"},
      {"converter writes nothing", "exit 0", false, "rsvg-convert wrote no PDF\n", "rsvg-convert wrote no PDF\n"},
      {"PDF path is a directory", "printf '%%PDF' > \"$4\"", true, "error writing file " + pdf + "\n",
       "error writing file " + pdf + ": Is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without an outbox, so the entries compared below come from this case alone.
    std::filesystem::remove_all(inv() + "/outbox");
    std::vector<std::string> left = {svg_name};
    if (c.pdf_is_a_directory) {
      // A directory at the PDF's own path lets the converter succeed on its temporary file and
      // makes the final step fail instead.
      std::filesystem::create_directories(pdf + "/x");
      // The vectors are compared in order, and the .pdf name sorts before the .svg one.
      left.insert(left.begin(), "invoice_acme_16671_2021-03-31.pdf");
    }
    // The previous case may have left PATH at the empty directory or at its own script.
    restore_path();
    if (c.converter) {
      put_on_path("rsvg-convert", c.converter);
    } else {
      const std::string empty = home() + "/empty";
      std::filesystem::create_directories(empty);
      ::setenv("PATH", empty.c_str(), 1);
    }

    CaptureStderr();
    EXPECT_FALSE(r.generate_pdf());
    EXPECT_EQ(GetCapturedStderr(), c.printed);
    EXPECT_EQ(entries(inv() + "/outbox"), left);

    // Text already in the string must survive, which shows that failures are appended and do not
    // replace it.
    std::string diagnostics = "earlier\n";
    CaptureStderr();
    EXPECT_FALSE(r.generate_pdf(diagnostics));
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(diagnostics, "earlier\n" + c.returned);

    diagnostics.clear();
    // small_template contains no "@", so the extra token changes nothing and the same failure line
    // is expected.
    EXPECT_FALSE(r.generate_pdf({{"@", "x"}}, diagnostics));
    EXPECT_EQ(diagnostics, c.returned);
    EXPECT_EQ(entries(inv() + "/outbox"), left);
  }

  // A failing SVG stops before the converter, with the SVG's own line.
  record_arguments();
  std::filesystem::remove(inv() + "/template.svg");
  std::vector<unsigned char> unused;
  const std::string template_path = inv() + "/template.svg";
  // The expected cause is taken from the reader itself, so the test does not fix the wording of
  // its message.
  const std::string reader_error = qalo::gov::io::read_file_(template_path, unused);
  std::string diagnostics;
  EXPECT_FALSE(r.generate_pdf(diagnostics));
  EXPECT_EQ(diagnostics, reader_error + ". Cannot read invoice template " + template_path + "\n");
  EXPECT_FALSE(exists(args_file()));
}

// A converter cut short leaves the PDF that was there, not part of a new one.
TEST_F(Pdf, AFailedConversionKeepsTheEarlierPdf) {
  const invoice r = closed_record();
  put_on_path("rsvg-convert", "printf '%%PDF-1.7 complete' > \"$4\"");
  ASSERT_TRUE(r.generate_pdf());
  EXPECT_EQ(read_file(r.outbox_path(".pdf")), "%PDF-1.7 complete");
  // Part of a PDF is written before the kill, so the earlier file survives only because the output
  // goes to a temporary name first.
  put_on_path("rsvg-convert", "printf '%%PDF-1.' > \"$4\"; kill -KILL $$");
  CaptureStderr();
  EXPECT_FALSE(r.generate_pdf());
  EXPECT_EQ(GetCapturedStderr(), "rsvg-convert was killed by signal 9\n");
  EXPECT_EQ(read_file(r.outbox_path(".pdf")), "%PDF-1.7 complete");
  EXPECT_EQ(entries(inv() + "/outbox"),
            (std::vector<std::string>{"invoice_acme_16671_2021-03-31.pdf", "invoice_acme_16671_2021-03-31.svg"}));
}

// The converter gets the SVG filled with the extra tokens; its output becomes
// the PDF.
TEST_F(Pdf, ExtraTokensReachTheConvertedSvg) {
  write_file(inv() + "/template.svg", "<:ID:> <:SELLER:> <:CLIENT_REF:>");
  // Copying the SVG to the output lets the test read the filled template directly as the "PDF".
  put_on_path("rsvg-convert", "cat \"$5\" > \"$4\"");
  invoice r = closed_record();
  // The value looks like a token itself. It must come out escaped and unreplaced, which shows that
  // inserted values are not searched for tokens again.
  r.client_ref = "<:SELLER:>";
  std::string diagnostics = "kept\n";
  CaptureStderr();
  ASSERT_TRUE(r.generate_pdf({{"<:SELLER:>", "Jones & Co"}}, diagnostics));
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(diagnostics, "kept\n");
  EXPECT_EQ(read_file(r.outbox_path(".pdf")), "16671 Jones &amp; Co &lt;:SELLER:&gt;");

  // With no extra tokens, <:SELLER:> in the template is unknown and stays as written.
  ASSERT_TRUE(r.generate_pdf(diagnostics));
  EXPECT_EQ(diagnostics, "kept\n");
  EXPECT_EQ(read_file(r.outbox_path(".pdf")), "16671 <:SELLER:> &lt;:SELLER:&gt;");
  EXPECT_EQ(entries(inv() + "/outbox"),
            (std::vector<std::string>{"invoice_acme_16671_2021-03-31.pdf", "invoice_acme_16671_2021-03-31.svg"}));
}

// New files get the bits the umask leaves, files written over keep theirs,
// as when they were written in place.
TEST_F(Pdf, PermissionBitsFollowTheUmaskOrTheEarlierFile) {
  const auto mode_of = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  };
  put_on_path("rsvg-convert", "printf '%%PDF' > \"$4\"");
  const invoice r = closed_record();
  // A new file asks for 0666, and 0666 without the bits of 027 is 0640. The old mask is put back
  // before ASSERT_TRUE, since a failing assertion returns at once and would leave the mask changed
  // for later tests.
  const mode_t saved = ::umask(027);
  const bool made = r.generate_pdf();
  ::umask(saved);
  ASSERT_TRUE(made);
  EXPECT_EQ(mode_of(r.outbox_path(".svg")), 0640u);
  EXPECT_EQ(mode_of(r.outbox_path(".pdf")), 0640u);

  // Two different modes show that each file keeps its own bits when it is written over.
  ASSERT_EQ(::chmod(r.outbox_path(".svg").c_str(), 0604), 0);
  ASSERT_EQ(::chmod(r.outbox_path(".pdf").c_str(), 0600), 0);
  ASSERT_TRUE(r.generate_pdf());
  EXPECT_EQ(mode_of(r.outbox_path(".svg")), 0604u);
  EXPECT_EQ(mode_of(r.outbox_path(".pdf")), 0600u);
}

TEST_F(Pdf, NoConversionWithoutAnSvg) {
  record_arguments();
  const std::string template_path = inv() + "/template.svg";
  std::filesystem::remove(template_path);
  std::vector<unsigned char> unused;
  const std::string reader_error = qalo::gov::io::read_file_(template_path, unused);
  const invoice r = closed_record();
  CaptureStderr();
  EXPECT_FALSE(r.generate_pdf());
  EXPECT_EQ(GetCapturedStderr(), reader_error + ". Cannot read invoice template " + template_path + "\n");
  EXPECT_FALSE(exists(args_file()));
  // An unreadable template stops the call before the outbox is created.
  EXPECT_FALSE(exists(inv() + "/outbox"));

  // The template is still missing here, yet the message is about the home, so the home is checked
  // first.
  invoice::homedir.clear();
  CaptureStderr();
  EXPECT_FALSE(r.generate_pdf());
  EXPECT_EQ(GetCapturedStderr(), "invoice home is not set; call init first\n");
  EXPECT_FALSE(exists(args_file()));
}

}  // namespace
}  // namespace qalo::bz
