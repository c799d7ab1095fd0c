/*
 * Runs the tool's issue command on an invoice home and checks what it leaves behind: exit status,
 * both outputs, the counter, the ledger and the outbox. Many tests change one thing in a working
 * sample command line, so that a refusal can come from that change alone. A refused command line
 * ends with status 2 and a hint at the help, while a failure met later ends with 1. The counter
 * tells whether a number was used: it starts at 0, and 16671 is the invoice that makes it 1.
 * Ledger lines are read back with the library's own reader.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>

#include "home_fixture.h"
#include "invoice/invoice.h"

namespace qalo::invoice_tool::testing {
namespace {

using Issue = invoice_home;

// Reads a ledger line as the library does. A failure is only recorded, so the caller still gets a
// record, perhaps partly filled, and goes on.
qalo::bz::invoice read_back(const std::string& line) {
  std::istringstream in(line);
  qalo::bz::invoice record;
  EXPECT_EQ(record.from_stream(in), "") << line;
  return record;
}

// Follows one invoice the whole way, through the printed line, the PDF's text and the ledger,
// where spaces inside a word are written %20 because spaces part the words.
TEST_F(Issue, NumbersRendersAndRecords) {
  std::vector<std::string> args = sample_issue();
  args.insert(args.end(), {"--addr", "1 High Street", "--addr", "Leeds", "--tag", "acme"});
  run_result r = run_tool(args);
  std::string pdf = outbox("invoice_acme_16671_2027-01-17.pdf");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "16671\t" + pdf + "\n");
  EXPECT_TRUE(exists(outbox("invoice_acme_16671_2027-01-17.svg")));
  EXPECT_EQ(counter(), "1");

  // 1234.66 is given nowhere: it is the total of 1234.56 and 0.10. The client's '&' must come
  // through the SVG, where it has to be escaped, as a plain '&'.
  std::string text = pdf_text(pdf);
  for (const char* shown : {"16671", "Smith & Sons", "1 High Street", "Leeds", "Boiler repair", "1234.56", "1234.66"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " not in:\n" << text;
  }

  // One line, amounts written with every digit they need to read back.
  std::vector<std::string> lines = lines_of(ledger());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(ledger().back(), '\n');
  EXPECT_EQ(lines[0].substr(0, 6), "16671 ");
  // Then the tagged words that the text form has no room for, in key order.
  const std::string tail = " 1234.5599999999999 0.10000000000000001 1 addr1=1%20High%20Street addr2=Leeds out=pdf tag=acme";
  // The check words and snapshot tags are taken out first, so that the tail holds only words this
  // test can spell out.
  const std::string shown = without_snapshot_tags(without_check_words(lines[0]));
  // Guards the subtraction below, which would wrap round on a line shorter than the tail.
  ASSERT_GE(shown.size(), tail.size());
  EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
  qalo::bz::invoice record = read_back(lines[0]);
  EXPECT_EQ(record.id, 16671u);
  EXPECT_EQ(record.issue_date, "2026-12-18");
  EXPECT_EQ(record.due_date, "2027-01-17");
  EXPECT_EQ(record.client_ref, "Smith & Sons");
  EXPECT_EQ(record.concept, "Boiler repair");
  // Exact comparison is meant: 17 significant digits are enough to read back the very same double,
  // so 1234.5599999999999 is 1234.56 again.
  EXPECT_EQ(record.subtotal, 1234.56);
  EXPECT_EQ(record.total_vat, 0.1);
  EXPECT_TRUE(record.closed);
}

// Runs twice on one home, so the second number must come from the counter the first run left.
TEST_F(Issue, NextInvoiceTakesTheNextNumber) {
  ASSERT_EQ(run_tool(sample_issue()).status, 0);
  run_result r = run_tool(with_value(sample_issue(), "--concept", "Second visit"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16672\t" + outbox("invoice__16672_2027-01-17.pdf") + "\n");
  EXPECT_EQ(counter(), "2");
  std::vector<std::string> lines = lines_of(ledger());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(read_back(lines[1]).concept, "Second visit");
}

// Without a PDF to name, the printed line gives the SVG's path instead.
TEST_F(Issue, SvgOnly) {
  std::vector<std::string> args = sample_issue();
  args.push_back("--svg-only");
  run_result r = run_tool(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2027-01-17.svg") + "\n");
  EXPECT_TRUE(exists(outbox("invoice__16671_2027-01-17.svg")));
  EXPECT_FALSE(exists(outbox("invoice__16671_2027-01-17.pdf")));
}

struct refused_case {
  std::string what;
  std::vector<std::string> args;  // replaces the sample's options
  std::vector<std::string> env;
  // Without the closing hint at the help, which the loop adds to each.
  std::string err;
};

// Every refused command line leaves the home as init made it.
TEST_F(Issue, RefusedInputsWriteNothing) {
  const std::string retry = "Try 'qalo-invoice issue --help'.\n";
  const std::vector<std::string> sample = sample_issue();
  // Some rows need a reason. 1 followed by 400 zeros is written correctly but exceeds a double,
  // which ends near 1.8e308, so it is out of range rather than not a number. Two bad amounts give
  // two messages, so checking does not stop at the first. A bad default is named by its variable,
  // not by the option it stands in for.
  const refused_case cases[] = {
      {"comma", with_value(sample, "--subtotal", "12,5"), {},
       "qalo-invoice: --subtotal: '12,5' is not a decimal number\n"},
      {"no exponent digits", with_value(sample, "--subtotal", "1e"), {},
       "qalo-invoice: --subtotal: '1e' is not a decimal number\n"},
      {"word", with_value(sample, "--vat", "abc"), {}, "qalo-invoice: --vat: 'abc' is not a decimal number\n"},
      {"empty", with_value(sample, "--vat", ""), {}, "qalo-invoice: --vat: '' is not a decimal number\n"},
      {"leading blank", with_value(sample, "--subtotal", " 12"), {},
       "qalo-invoice: --subtotal: ' 12' is not a decimal number\n"},
      {"trailing blank", with_value(sample, "--subtotal", "12 "), {},
       "qalo-invoice: --subtotal: '12 ' is not a decimal number\n"},
      {"infinity", with_value(sample, "--subtotal", "inf"), {},
       "qalo-invoice: --subtotal: 'inf' is not a decimal number\n"},
      {"nan", with_value(sample, "--vat", "nan"), {}, "qalo-invoice: --vat: 'nan' is not a decimal number\n"},
      {"too large", with_value(sample, "--subtotal", "1" + std::string(400, '0')), {},
       "qalo-invoice: --subtotal: '1" + std::string(400, '0') + "' is out of range\n"},
      {"both amounts", with_value(with_value(sample, "--subtotal", "x"), "--vat", "1,0"), {},
       "qalo-invoice: --subtotal: 'x' is not a decimal number\nqalo-invoice: --vat: '1,0' is not a decimal number\n"},
      {"bad default", without(sample, "--subtotal"), {"QALO_INVOICE_SUBTOTAL=12,5"},
       "qalo-invoice: QALO_INVOICE_SUBTOTAL: '12,5' is not a decimal number\n"},
      {"missing client", without(sample, "--client-ref"), {},
       "qalo-invoice: missing --client-ref (or QALO_INVOICE_CLIENT_REF)\n"},
      // The issue date is today's when none is given.
      {"missing all", {"issue", "--home", home()}, {},
       "qalo-invoice: missing --due-date (or QALO_INVOICE_DUE_DATE)\n"
       "qalo-invoice: missing --client-ref (or QALO_INVOICE_CLIENT_REF)\n"
       "qalo-invoice: missing --concept (or QALO_INVOICE_CONCEPT)\n"
       "qalo-invoice: missing --subtotal (or QALO_INVOICE_SUBTOTAL)\n"
       "qalo-invoice: missing --vat or --vat-rate (or QALO_INVOICE_VAT or QALO_INVOICE_VAT_RATE)\n"},
      {"empty concept", with_value(sample, "--concept", ""), {}, "qalo-invoice: --concept: must not be empty\n"},
      {"control byte", with_value(sample, "--concept", "Boiler\x01repair"), {},
       "qalo-invoice: --concept: holds the control byte 0x01\n"},
      {"line end", with_value(sample, "--client-ref", "Smith\nSons"), {},
       "qalo-invoice: --client-ref: holds the control byte 0x0A\n"},
      {"delete byte", with_value(sample, "--due-date", "2027\x7f"), {},
       "qalo-invoice: --due-date: holds the control byte 0x7F\n"},
      {"invalid UTF-8", with_value(sample, "--client-ref", "Caf\xe9"), {},
       "qalo-invoice: --client-ref: is not valid UTF-8\n"},
      {"overlong UTF-8", with_value(sample, "--concept", "\xc0\xaf"), {},
       "qalo-invoice: --concept: is not valid UTF-8\n"},
      {"UTF-16 surrogate", with_value(sample, "--concept", "\xed\xa0\x80"), {},
       "qalo-invoice: --concept: is not valid UTF-8\n"},
      {"300-byte tag", [&] {
         // The sample is const and shared by the rows, so a row that adds options works on a copy.
         std::vector<std::string> a = sample;
         a.insert(a.end(), {"--tag", std::string(300, 't')});
         return a;
       }(), {}, "qalo-invoice: --tag: is longer than 64 characters\n"},
      {"long concept", with_value(sample, "--concept", std::string(2001, 'c')), {},
       "qalo-invoice: --concept: is longer than 2000 characters\n"},
      {"long address", [&] {
         std::vector<std::string> a = sample;
         a.insert(a.end(), {"--addr", std::string(201, 'a')});
         return a;
       }(), {}, "qalo-invoice: --addr: is longer than 200 characters\n"},
      {"bad default text", sample, {"QALO_INVOICE_ADDR1=\x1b[31m"},
       "qalo-invoice: QALO_INVOICE_ADDR1: holds the control byte 0x1B\n"},
      {"missing home", without(sample, "--home"), {}, "qalo-invoice: missing --home (or QALO_INVOICE_HOME)\n"},
      {"four addresses", [&] {
         std::vector<std::string> a = sample;
         for (const char* line : {"1", "2", "3", "4"}) a.insert(a.end(), {"--addr", line});
         return a;
       }(), {}, "qalo-invoice: option '--addr' given more than 3 times\n"},
      {"stray argument", [&] {
         std::vector<std::string> a = sample;
         a.push_back("extra");
         return a;
       }(), {}, "qalo-invoice: unexpected argument 'extra'\n"},
  };
  // All rows share one home, so a row that did write something would also fail the rows after it;
  // the first failing label is the one to look at.
  for (const refused_case& c : cases) {
    run_result r = run_tool(c.args, c.env);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.err, c.err + retry) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(counter(), "0") << c.what;
    EXPECT_EQ(ledger(), "") << c.what;
    // The home starts without an outbox, so even an empty one would show that issuing had begun.
    EXPECT_FALSE(exists(invoice_dir() + "/outbox")) << c.what;
  }
}

// With e-invoices off, due dates are free text. A '_' in one could make two
// invoices one file name (tag p, due 16672_q, number 16671 and tag p_16671,
// due q, number 16672 are both invoice_p_16671_16672_q): it is refused
// before a number is given, and the name then reads one way only.
TEST_F(Issue, NoTwoInvoicesShareAFileName) {
  auto issue = [this](const std::string& tag, const std::string& due) {
    std::vector<std::string> args = with_value(sample_issue(), "--due-date", due);
    args.insert(args.end(), {"--tag", tag});
    return run_tool(args);
  };
  // Would have been invoice_p_16671_16672_q, the name the second invoice below really takes.
  run_result refused = issue("p", "16672_q");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "qalo-invoice: --due-date: holds '_', which would make the invoice's file name ambiguous\n"
            "Try 'qalo-invoice issue --help'.\n");
  EXPECT_EQ(counter(), "0");
  EXPECT_EQ(ledger(), "");

  // With '-' in the due date the two names differ in that one character, though tag, number and
  // date are split differently.
  run_result first = issue("p", "16672-q");
  run_result second = issue("p_16671", "q");
  EXPECT_EQ(first.out, "16671\t" + outbox("invoice_p_16671_16672-q.pdf") + "\n");
  EXPECT_EQ(second.out, "16672\t" + outbox("invoice_p_16671_16672_q.pdf") + "\n");
  EXPECT_NE(pdf_text(outbox("invoice_p_16671_16672-q.pdf")).find("16671"), std::string::npos);
  EXPECT_NE(pdf_text(outbox("invoice_p_16671_16672_q.pdf")).find("16672"), std::string::npos);

  std::string file = home() + "/orders.tsv";
  write_file(file, "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tfile_tag\n"
                   "2026-12-18\t16674_q\tA\tX\t1\t2\tp\n");
  run_result batch = run_tool({"batch", "--home", home(), file});
  EXPECT_EQ(batch.err, file + ":2: due_date: holds '_', which would make the invoice's file name ambiguous\n" + file +
                           ": issued 0, failed 1\n");
  EXPECT_EQ(counter(), "2");
}

// Gives a text of three-byte characters, so that its length in bytes is three times that in
// characters: cjk(64) is 192 bytes.
std::string cjk(std::size_t characters) {
  std::string text;
  for (std::size_t i = 0; i < characters; ++i) text += "\xE6\x9D\xB1";
  return text;
}

// Every length limit counts characters; a file name, which file systems
// count in bytes, may not pass 200 bytes with the longest number.
TEST_F(Issue, LimitsCountCharactersAndFileNamesBytes) {
  // 64 characters are allowed for a tag, so only the length of the file name can refuse this one.
  std::vector<std::string> tagged = sample_issue();
  tagged.insert(tagged.end(), {"--tag", cjk(64)});
  run_result long_name = run_tool(tagged);
  EXPECT_EQ(long_name.status, 2);
  // invoice_ (8) + 192 + _ + 20 digits + _ + 2027-01-17 (10) + .pdf (4)
  EXPECT_EQ(long_name.err,
            "qalo-invoice: --tag and --due-date: too long for the invoice's file name (236 bytes, at most 200)\n"
            "Try 'qalo-invoice issue --help'.\n");
  // The tag is the last argument, so back() replaces it. At 65 characters the limit of the tag
  // itself is reported, and the file name's is not.
  tagged.back() = cjk(65);
  EXPECT_EQ(run_tool(tagged).err,
            "qalo-invoice: --tag: is longer than 64 characters\nTry 'qalo-invoice issue --help'.\n");
  EXPECT_EQ(counter(), "0");
  // 50 characters are 150 bytes, and 8 + 150 + 1 + 20 + 1 + 10 + 4 makes 194, within 200 even with
  // the longest number.
  tagged.back() = cjk(50);
  run_result fits = run_tool(tagged);
  EXPECT_EQ(fits.out, "16671\t" + outbox("invoice_" + cjk(50) + "_16671_2027-01-17.pdf") + "\n");

  // 200 CJK characters (600 bytes) fit the client and the description.
  run_result wide = run_tool(with_value(with_value(sample_issue(), "--client-ref", cjk(200)), "--concept", cjk(200)));
  EXPECT_EQ(wide.status, 0) << wide.err;
  EXPECT_EQ(wide.out, "16672\t" + outbox("invoice__16672_2027-01-17.pdf") + "\n");
  run_result longer = run_tool(with_value(sample_issue(), "--client-ref", cjk(201)));
  EXPECT_EQ(longer.err, "qalo-invoice: --client-ref: is longer than 200 characters\nTry 'qalo-invoice issue --help'.\n");
  EXPECT_EQ(counter(), "2");
}

// -0 is a decimal number, so it passes the check of the command line and is refused only when the
// invoice is closed: hence status 1 and no hint at the help.
TEST_F(Issue, RefusedCloseUsesNoNumber) {
  run_result r = run_tool(with_value(sample_issue(), "--subtotal", "-0"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qalo-invoice: invoice not issued: invalid subtotal\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(counter(), "0");
  EXPECT_EQ(ledger(), "");
  EXPECT_FALSE(exists(invoice_dir() + "/outbox"));
  // The refused invoice leaves no gap: the next one still gets the first number.
  EXPECT_EQ(run_tool(sample_issue()).out.substr(0, 6), "16671\t");
}

// A home's directory without its counter: the library's refusal to start
// ends the command. (A home without its directory is named as missing.)
TEST(IssueWithoutHome, InitFailureEndsTheCommand) {
  // Not the fixture's home: only the directory is made here, so that the counter file is missing
  // from it.
  temp_dir dir;
  ASSERT_EQ(run_program({"mkdir", dir.path() + "/invoice"}).status, 0);
  std::string counter = dir.path() + "/invoice/lastiid";
  std::vector<std::string> args = {"issue",      "--home",       dir.path(), "--issue-date", "d", "--due-date", "d",
                                   "--client-ref", "c", "--concept", "c", "--subtotal", "1", "--vat", "1"};
  run_result r = run_tool(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, counter + " cannot be read: No such file or directory\nsuggestion: echo '0' > " + counter +
                       "\nqalo-invoice: set up the invoice home with 'qalo-invoice init " + dir.path() + "'\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(exists(counter));
  EXPECT_FALSE(exists(dir.path() + "/invoice/ledger"));
}

// Rendering comes after the number and the ledger line, so its failure undoes neither; the message
// says so and names the invoice.
TEST_F(Issue, FailedRenderingKeepsTheNumberAndTheLedgerLine) {
  temp_dir bin;
  write_converter(bin.path(), "#!/bin/sh\nexit 3\n");
  // The directory of the failing converter goes first, so it is found before a real one in the
  // system directories.
  run_result r = run_tool(sample_issue(), {"PATH=" + bin.path() + ":/usr/bin:/bin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rsvg-convert exited with status 3\n"
                   "qalo-invoice: invoice 16671 is issued and in the ledger, but its PDF was not made\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(counter(), "1");
  ASSERT_EQ(lines_of(ledger()).size(), 1u);
  EXPECT_EQ(read_back(ledger()).id, 16671u);
  EXPECT_FALSE(exists(outbox("invoice__16671_2027-01-17.pdf")));
}

// The ledger is replaced by a directory, which cannot be opened for writing whoever runs the test;
// permission bits would not stop root.
TEST_F(Issue, LedgerThatCannotBeWrittenUsesNoNumber) {
  std::string path = invoice_dir() + "/ledger";
  ASSERT_EQ(std::remove(path.c_str()), 0);
  ASSERT_EQ(run_program({"mkdir", path}).status, 0);
  run_result r = run_tool(sample_issue());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qalo-invoice: " + path + ": Is a directory\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(counter(), "0");
}

// What the home lacks is found under the lock before a number is given out.
TEST_F(Issue, HomeFaultsAreRefusedBeforeANumberIsGiven) {
  struct home_case {
    const char* what;
    // Run by the loop on a freshly made home, not when the table is built.
    std::function<void()> damage;
    std::vector<std::string> env;
    std::string err;
  };
  const std::string inv = invoice_dir();
  // The outbox rows tell apart a link whose target is missing, which is named with that target,
  // from a link to itself, which the system gives up following. The last row leaves the home whole
  // and takes the converter off PATH instead.
  const home_case cases[] = {
      {"template missing", [&] { std::remove((inv + "/template.svg").c_str()); }, {},
       "qalo-invoice: " + inv + "/template.svg: No such file or directory\n"},
      {"template empty", [&] { write_file(inv + "/template.svg", ""); }, {},
       "qalo-invoice: " + inv + "/template.svg: is empty\n"},
      {"template a directory", [&] {
         std::remove((inv + "/template.svg").c_str());
         run_program({"mkdir", inv + "/template.svg"});
       }, {}, "qalo-invoice: " + inv + "/template.svg: Is a directory\n"},
      {"outbox a file", [&] { write_file(inv + "/outbox", ""); }, {},
       "qalo-invoice: " + inv + "/outbox: Not a directory\n"},
      {"outbox a link to nothing", [&] { ASSERT_EQ(::symlink((inv + "/gone").c_str(), (inv + "/outbox").c_str()), 0); },
       {}, "qalo-invoice: " + inv + "/outbox: a symbolic link to '" + inv + "/gone', which does not exist\n"},
      {"outbox a link to itself", [&] { ASSERT_EQ(::symlink((inv + "/outbox").c_str(), (inv + "/outbox").c_str()), 0); },
       {}, "qalo-invoice: " + inv + "/outbox: Too many levels of symbolic links\n"},
      {"no converter", [] {}, {"PATH=/nonexistent"}, "qalo-invoice: rsvg-convert is not on PATH; it makes the PDFs\n"},
  };
  for (const home_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from a new home, as the damage of the row before would otherwise be reported
    // first or hide the next.
    ASSERT_EQ(run_program({"rm", "-rf", inv}).status, 0);
    invoice_home::SetUp();
    c.damage();
    run_result r = run_tool(sample_issue(), c.env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(counter(), "0");
    EXPECT_EQ(ledger(), "");
    EXPECT_FALSE(exists(inv + "/gone")) << "made through the link";
  }
}

TEST_F(Issue, ATemplateThatIsNotXmlIsRefused) {
  // The svg element is never closed, so the text is ill-formed whatever stands for the token.
  write_file(invoice_dir() + "/template.svg", "<svg><text><:ID:></text>\n");
  run_result r = run_tool(sample_issue());
  EXPECT_EQ(r.status, 1);
  // The tool's part of the line; the parser's own words follow it.
  const std::string start = "qalo-invoice: " + invoice_dir() + "/template.svg: not well-formed XML (line ";
  EXPECT_EQ(r.err.substr(0, start.size()), start) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - 2), ")\n");
  EXPECT_EQ(lines_of(r.err).size(), 1u);
  EXPECT_EQ(counter(), "0");
  // Tokens alone do not make a template ill-formed: the default one has them.
  write_file(invoice_dir() + "/template.svg", read_file(QALO_DEFAULT_TEMPLATE).value_or(""));
  // A default template that could not be read would be written as an empty file and refused, so
  // this also shows that it was found.
  EXPECT_EQ(run_tool(sample_issue()).status, 0);
}

TEST_F(Issue, AFailedWriteOfTheOutputIsAnError) {
  // /dev/full can be opened but fails each write for lack of space. The shell only sets up the
  // redirection: $0 is the tool and $@ its arguments, and exec makes the status the tool's own.
  // With --svg-only no converter is needed.
  run_result r = run_program({"sh", "-c", "exec \"$0\" \"$@\" > /dev/full", tool_path(), "issue", "--home", home(),
                              "--issue-date", "d", "--due-date", "d", "--client-ref", "c", "--concept", "c",
                              "--subtotal", "1", "--vat", "1", "--svg-only"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qalo-invoice: standard output: No space left on device\n");
  // The invoice itself is done and in the ledger; only its line was lost.
  EXPECT_EQ(counter(), "1");
  EXPECT_EQ(lines_of(ledger()).size(), 1u);
}

TEST_F(Issue, EveryFieldFromTheEnvironment) {
  const std::vector<std::string> env = {
      "QALO_INVOICE_HOME=" + home(),         "QALO_INVOICE_ISSUE_DATE=2026-12-01",
      "QALO_INVOICE_DUE_DATE=2026-12-31",    "QALO_INVOICE_CLIENT_REF=Env & Co",
      "QALO_INVOICE_CONCEPT=Monthly support", "QALO_INVOICE_SUBTOTAL=100",
      "QALO_INVOICE_VAT=21",                 "QALO_INVOICE_ADDR1=Env street",
      "QALO_INVOICE_ADDR2=Env town",         "QALO_INVOICE_ADDR3=Env land",
      "QALO_INVOICE_TAG=env",
  };
  // No option at all is given, so even the home must come from the environment.
  run_result r = run_tool({"issue"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice_env_16671_2026-12-31.pdf") + "\n");
  qalo::bz::invoice record = read_back(ledger());
  EXPECT_EQ(record.issue_date, "2026-12-01");
  EXPECT_EQ(record.client_ref, "Env & Co");
  EXPECT_EQ(record.concept, "Monthly support");
  EXPECT_EQ(record.subtotal, 100);
  EXPECT_EQ(record.total_vat, 21);
  std::string svg = read_file(outbox("invoice_env_16671_2026-12-31.svg")).value_or("");
  for (const char* shown : {"Env street", "Env town", "Env land"}) EXPECT_NE(svg.find(shown), std::string::npos) << shown;
}

TEST_F(Issue, OptionsWinOverTheEnvironment) {
  // A home that does not exist and a subtotal that is no number do no harm here, since an option
  // is given for both: a default is checked only when it is used.
  const std::vector<std::string> env = {
      "QALO_INVOICE_HOME=/nonexistent",  "QALO_INVOICE_CLIENT_REF=Env & Co", "QALO_INVOICE_SUBTOTAL=abc",
      "QALO_INVOICE_ADDR1=Env street",   "QALO_INVOICE_ADDR2=Env town",      "QALO_INVOICE_TAG=env",
  };
  std::vector<std::string> args = sample_issue();
  args.insert(args.end(), {"--addr", "Flag street", "--tag", "flag"});
  run_result r = run_tool(args, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice_flag_16671_2027-01-17.pdf") + "\n");
  EXPECT_EQ(read_back(ledger()).client_ref, "Smith & Sons");
  EXPECT_EQ(read_back(ledger()).subtotal, 1234.56);
  std::string svg = read_file(outbox("invoice_flag_16671_2027-01-17.svg")).value_or("");
  EXPECT_NE(svg.find("Flag street"), std::string::npos);
  // Only one --addr is given, so Env town must be gone although nothing took the place of the
  // second line.
  EXPECT_EQ(svg.find("Env "), std::string::npos) << "an --addr replaces every address variable";
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
