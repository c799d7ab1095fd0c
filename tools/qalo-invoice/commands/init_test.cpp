/*
 * Runs the tool's init command against temporary directories and compares its exit status,
 * standard output and error text whole, then looks at the files it left. The first two tests go on
 * to open the new home with the library inside the test process, so what the tool writes is
 * checked against what the library reads. The rest cover repeated runs, a home from the
 * environment, failures and bad usage. Status 1 stands for a home that cannot be used, 2 for a
 * command line that cannot be. The last test covers the help texts.
 */
#include <gtest/gtest.h>

#include "invoice/invoice.h"
#include "tool_runner.h"

namespace qalo::invoice_tool::testing {
namespace {

// A new home gets the tool's own template, seller and payment blocks and all.
std::string default_template() { return read_file(QALO_TOOL_TEMPLATE).value(); }

// The two missing directories, new and home, must be made on the way. The report is compared
// whole, so the order of the four files is fixed as well as their names.
TEST(Init, CreatesTheHomeThatTheLibraryReads) {
  temp_dir dir;
  std::string home = dir.path() + "/new/home";
  run_result r = run_tool({"init", home});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "created " + home + "/invoice/lastiid\n" +
                   "created " + home + "/invoice/template.svg\n" +
                   "created " + home + "/invoice/ledger\n" +
                   "created " + home + "/invoice/profile\n");
  EXPECT_EQ(read_file(home + "/invoice/lastiid"), "0");
  EXPECT_EQ(read_file(home + "/invoice/template.svg"), default_template());
  // read_file() gives an optional, so a ledger that was not created fails here too: no value is
  // not equal to an empty string.
  EXPECT_EQ(read_file(home + "/invoice/ledger"), "");

  ::testing::internal::CaptureStderr();
  bool read = qalo::bz::invoice::init(home);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(read);
  // init() puts the counter it read into prev_id, which is shared by all invoices of the process,
  // so this shows that the "0" in the file was taken as a number.
  EXPECT_EQ(qalo::bz::invoice::prev_id, 0u);
}

// A home for a program on the library alone: the library's own template,
// which its plain generate_pdf() fills whole, so the converter takes it.
TEST(Init, TheLibraryTemplateForAHomeTheLibraryRendersFrom) {
  temp_dir dir;
  const std::string& home = dir.path();
  run_result r = run_tool({"init", home, "--library-template"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "created " + home + "/invoice/lastiid\n" +
                   "created " + home + "/invoice/template.svg\n" +
                   "created " + home + "/invoice/ledger\n" +
                   "created " + home + "/invoice/profile\n");
  EXPECT_EQ(read_file(home + "/invoice/template.svg"), read_file(QALO_DEFAULT_TEMPLATE).value());

  ::testing::internal::CaptureStderr();
  // The library must have read this home before a record is closed, since close() takes its number
  // from the counter. That is why a failure here ends the test.
  ASSERT_TRUE(qalo::bz::invoice::init(home));
  qalo::bz::invoice record;
  record.issue_date = "2026-12-18";
  record.due_date = "2027-01-17";
  record.client_ref = "Smith & Sons";
  record.concept = "Monthly support";
  record.subtotal = 1234.56;
  record.total_vat = 246.91;
  record.file_tag = "smith";
  // An empty string from close() means that the invoice was accepted. With the counter at 0 it
  // becomes number 16671, which the PDF's text is searched for below.
  ASSERT_EQ(record.close(), "");
  const bool made = record.generate_pdf();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(made);
  // The "-" makes pdftotext write to standard output. Reading the text back from the PDF shows
  // that the fields were filled in and that the client's "&", which XML does not take bare, came
  // through as itself.
  run_result text = run_program({"pdftotext", record.outbox_path(".pdf"), "-"});
  EXPECT_EQ(text.status, 0) << text.err;
  for (const char* shown : {"Smith & Sons", "Monthly support", "16671"}) {
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown << " in " << text.out;
  }

  // A template that is there is kept, whichever was asked for.
  write_file(home + "/invoice/template.svg", "<svg>mine</svg>");
  // The option picks the template for a home that has none; it does not replace one. The file's
  // text differs from both templates, so an overwrite by either would show.
  r = run_tool({"init", home, "--library-template"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("kept " + home + "/invoice/template.svg (it exists)\n"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(home + "/invoice/template.svg"), "<svg>mine</svg>");
}

TEST(Init, TwiceKeepsWhatIsThere) {
  temp_dir dir;
  const std::string& home = dir.path();
  ASSERT_EQ(run_tool({"init", home}).status, 0);
  std::string invoice = home + "/invoice";
  // Each file gets content that init would not write, so one written anew cannot pass for one that
  // was kept. The counter must still be a decimal number, as init reads it even when it keeps it;
  // the ledger line is not a valid invoice and is no hindrance.
  write_file(invoice + "/lastiid", "41");
  write_file(invoice + "/template.svg", "<svg>mine</svg>");
  write_file(invoice + "/ledger", "a line\n");

  run_result r = run_tool({"init", home});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "kept " + invoice + "/lastiid (it exists)\n" +
                   "kept " + invoice + "/template.svg (it exists)\n" +
                   "kept " + invoice + "/ledger (it exists)\n" +
                   "kept " + invoice + "/profile (it exists)\n");
  EXPECT_EQ(read_file(invoice + "/lastiid"), "41");
  EXPECT_EQ(read_file(invoice + "/template.svg"), "<svg>mine</svg>");
  EXPECT_EQ(read_file(invoice + "/ledger"), "a line\n");
}

TEST(Init, CreatesOnlyWhatIsMissing) {
  temp_dir dir;
  std::string invoice = dir.path() + "/invoice";
  ASSERT_EQ(run_tool({"init", dir.path()}).status, 0);
  // Without the template gone the second run would have nothing to create, so a failed removal
  // ends the test.
  ASSERT_EQ(std::remove((invoice + "/template.svg").c_str()), 0);
  run_result r = run_tool({"init", dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "kept " + invoice + "/lastiid (it exists)\n" +
                   "created " + invoice + "/template.svg\n" +
                   "kept " + invoice + "/ledger (it exists)\n" +
                   "kept " + invoice + "/profile (it exists)\n");
  EXPECT_EQ(read_file(invoice + "/template.svg"), default_template());
}

TEST(Init, HomeFromTheEnvironment) {
  temp_dir dir;
  // No HOME argument is given, so the variable is the one source of the path.
  run_result r = run_tool({"init"}, {"QALO_INVOICE_HOME=" + dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.path() + "/invoice/lastiid"), "0");
}

TEST(Init, AKeptCounterThatCannotBeReadFails) {
  temp_dir dir;
  std::string counter = dir.path() + "/invoice/lastiid";
  ASSERT_EQ(run_tool({"init", dir.path()}).status, 0);
  // A counter without a number is kept like any other file, but the home is then of no use, so the
  // command fails with status 1 and leaves the text as it found it.
  write_file(counter, "many");
  run_result r = run_tool({"init", dir.path()});
  EXPECT_EQ(r.status, 1);
  // The library's own lines, then the way out that gives no number twice.
  EXPECT_EQ(r.err, counter + " cannot be read: no decimal number\nsuggestion: echo '0' > " + counter +
                       "\nqalo-invoice: 'qalo-invoice check --repair --home " + dir.path() +
                       "' sets the counter from the ledger\n");
  EXPECT_EQ(read_file(counter), "many");
}

TEST(Init, AHomeUnderAFileFails) {
  temp_dir dir;
  write_file(dir.path() + "/file", "");
  // The given HOME is a regular file, so no directory can be made below it. Nothing may be
  // reported as created.
  run_result r = run_tool({"init", dir.path() + "/file"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qalo-invoice: " + dir.path() + "/file: Not a directory\n");
  EXPECT_EQ(r.out, "");
}

// A command line and the whole error text it must give.
struct usage_case {
  std::vector<std::string> args;
  std::string err;
};

TEST(Init, BadUsage) {
  // Once the command is known, the hint names that command's own help; with no command or an
  // unknown one it names the tool's. The empty list runs the tool with no arguments at all.
  const usage_case cases[] = {
      {{"init"}, "qalo-invoice: missing HOME (or QALO_INVOICE_HOME)\nTry 'qalo-invoice init --help'.\n"},
      {{"init", "a", "b"}, "qalo-invoice: more than one HOME given\nTry 'qalo-invoice init --help'.\n"},
      {{"init", "--force", "a"}, "qalo-invoice: unknown option '--force'\nTry 'qalo-invoice init --help'.\n"},
      {{}, "qalo-invoice: missing command\nTry 'qalo-invoice --help'.\n"},
      {{"show"}, "qalo-invoice: unknown command 'show'\nTry 'qalo-invoice --help'.\n"},
  };
  for (const usage_case& c : cases) {
    run_result r = run_tool(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Help, ForTheToolAndEachCommand) {
  // Just the start of each help text is held, so the option descriptions may change freely while
  // the usage line may not. "init --help" succeeds without a HOME, so help comes before the check
  // for missing arguments.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--help"}, "Usage: qalo-invoice COMMAND [OPTION]...\n"},
      {{"help"}, "Usage: qalo-invoice COMMAND [OPTION]...\n"},
      {{"init", "--help"}, "Usage: qalo-invoice init [HOME]\n"},
      {{"issue", "-h"}, "Usage: qalo-invoice issue [OPTION]...\n"},
      {{"batch", "--help"}, "Usage: qalo-invoice batch [--home HOME] [--svg-only] [--again] [--einvoice S] [-j N] FILE\n"},
      {{"check", "--help"}, "Usage: qalo-invoice check [--home HOME] [--repair] [-j N]\n"},
      {{"list", "--help"}, "Usage: qalo-invoice list [--home HOME] [--format FORMAT] [FILTER]...\n"},
      {{"owed", "--help"}, "Usage: qalo-invoice owed [--home HOME] [--format FORMAT]\n"},
      {{"render", "--help"}, "Usage: qalo-invoice render [--home HOME] NUMBER... | --missing\n"},
      {{"profile", "-h"}, "Usage: qalo-invoice profile [--home HOME] [show | set KEY VALUE]\n"},
  };
  for (const auto& [args, first_line] : cases) {
    run_result r = run_tool(args);
    EXPECT_EQ(r.status, 0) << first_line;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, first_line.size()), first_line);
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
