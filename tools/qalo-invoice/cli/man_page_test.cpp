/*
 * Pins the exact roff that man_page() builds from a small command table, and the escapes
 * roff_escaped() puts into it. The page is compared as one whole string, so a change to a
 * sentence, a macro or the order of sections in the generator has to be made here as well. The two
 * table entries are shaped to meet different rules: one lists its options in its help and has an
 * epilogue, the other hides them and shares an option name and a variable with the first.
 */
#include "qalo-invoice/cli/man_page.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

// The quote and the dot are escaped only as the first character of a line, where roff would read a
// request: "in the 'middle'." comes back unchanged although it holds both. Backslashes and dashes
// are replaced wherever they stand, and an empty text gains nothing.
TEST(RoffEscaped, BackslashDashAndControlLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain words", "plain words"},
      {"--home HOME", "\\-\\-home HOME"},
      {"a \\ b", "a \\e b"},
      {".TH not a request", "\\&.TH not a request"},
      {"'quoted' first", "\\&'quoted' first"},
      {"in the 'middle'.", "in the 'middle'."},
      {"", ""},
  };
  // The input is streamed into the assertion, so a failure names its row.
  for (const auto& [text, escaped] : cases) EXPECT_EQ(roff_escaped(text), escaped) << text;
}

// Gives both entries a handler to point to; the test only asks for the page, so the returned 0 is
// not looked at.
int no_run(command_context&) { return 0; }

TEST(ManPage, MadeFromTheTable) {
  command_def send;
  send.name = "send";
  send.summary = "send the invoices";
  send.usage = "[--to ADDRESS] FILE";
  // Covers three rules at once: the single line end becomes a space ("Sends each invoice of
  // FILE."), the empty line becomes .PP, and the next paragraph opens with a dot and holds a
  // backslash, so it must come out as "\&.dot and \eslash".
  send.description = "Sends each invoice\nof FILE.\n\n.dot and \\slash\n";
  // The line end inside the help text is joined like one in a description, giving "where they go,
  // one a line".
  option_entry to = option_of("to", "ADDRESS", "where they go,\none a line", nullptr);
  // Shows up twice in the page: as "(default $SEND_TO)" after the option's help, and as an entry
  // of its own under ENVIRONMENT.
  to.env = "SEND_TO";
  option_entry quiet = option_of("quiet", "", "say less", nullptr);
  // An option with a letter is headed by both forms, "-q, --quiet", the letter first.
  quiet.letter = 'q';
  send.options = {to, quiet};
  send.epilogue = "Nothing is sent twice.\n";
  send.run = no_run;
  command_def hidden;
  hidden.name = "setup";
  hidden.summary = "set up";
  hidden.usage = "[DIR]";
  hidden.description = "Sets up DIR.\n";
  // Same option name and variable as in send, but another value name. COMMANDS must show each with
  // its own, ADDRESS and DIR, while ENVIRONMENT must merge them into one entry, "The default of
  // --to (send, setup)."
  option_entry dir = option_of("to", "DIR", "where", nullptr);
  dir.env = "SEND_TO";
  hidden.options = {dir};
  hidden.run = no_run;
  // Keeps the options out of the command's own help only; the expected page still lists --to under
  // setup.
  hidden.list_options = false;
  man_page_parts parts;
  // Goes into the .TH line with its dashes unescaped, unlike the tool's name beside it.
  parts.date = "2026-01-02";
  // Has to follow SEND_TO in the page, since the variables named by options come first.
  parts.environment = {{"TMPDIR", "Where it is kept."}};
  parts.files = {{"HOME/lastiid", "The counter."}};
  // The command line is set between .nf and .fi, so its line end and the two blanks of indent
  // survive, while the backslash still becomes \e. The explanation is printed before the command.
  parts.examples = {{"qalo-invoice send \\\n  f", "Sends f."}};
  // Each entry is split at its parenthesis into a .BR line, "bash (1)", with a comma after it
  // except on the last.
  parts.see_also = {"bash(1)", "man-pages(7)"};
  EXPECT_EQ(man_page({&send, &hidden}, "1.2.3", parts),
            ".TH QALO\\-INVOICE 1 2026-01-02 \"qalo\\-invoice 1.2.3\" \"User Commands\"\n"
            ".nh\n"
            ".SH NAME\n"
            "qalo\\-invoice \\- issues, renders and lists the invoices of an invoice home\n"
            ".SH SYNOPSIS\n"
            ".ad l\n"
            ".in +4n\n"
            ".ti -4n\n"
            "\\fBqalo\\-invoice send\\fR [\\-\\-to\\ ADDRESS] FILE\n"
            ".br\n"
            ".ti -4n\n"
            "\\fBqalo\\-invoice setup\\fR [DIR]\n"
            ".br\n"
            ".ti -4n\n"
            "\\fBqalo\\-invoice help\\fR [\\fICOMMAND\\fR]\n"
            ".br\n"
            ".ti -4n\n"
            "\\fBqalo\\-invoice \\-\\-version\\fR\n"
            ".in\n"
            ".ad\n"
            ".SH DESCRIPTION\n"
            "Issues, renders and lists the invoices of an invoice home.\n"
            ".SH COMMANDS\n"
            ".SS \\fBsend\\fR [\\-\\-to\\ ADDRESS] FILE\n"
            "send the invoices.\n"
            ".PP\n"
            "Sends each invoice of FILE.\n"
            ".PP\n"
            "\\&.dot and \\eslash\n"
            ".TP\n"
            "\\fB\\-\\-to\\fR \\fIADDRESS\\fR\n"
            "where they go, one a line (default $SEND_TO)\n"
            ".TP\n"
            "\\fB\\-q\\fR, \\fB\\-\\-quiet\\fR\n"
            "say less\n"
            ".PP\n"
            "Nothing is sent twice.\n"
            ".SS \\fBsetup\\fR [DIR]\n"
            "set up.\n"
            ".PP\n"
            "Sets up DIR.\n"
            ".TP\n"
            "\\fB\\-\\-to\\fR \\fIDIR\\fR\n"
            "where (default $SEND_TO)\n"
            ".SH OPTIONS\n"
            ".TP\n"
            "\\fB\\-h\\fR, \\fB\\-\\-help\\fR\n"
            "Prints the help of the tool, or of the command it follows.\n"
            ".TP\n"
            "\\fB\\-\\-version\\fR\n"
            "Prints the version, the copyright and the licence.\n"
            ".PP\n"
            "A long option may be shortened to any beginning of its name that begins no other of the command's (and not \\-\\-help); a name given whole wins over the longer names it begins. An option's value is given as \\-\\-NAME VALUE or \\-\\-NAME=VALUE. An argument \\-\\- ends the options: what follows is read as it is. A FILE given as \\- is read from standard input.\n"
            ".SH ENVIRONMENT\n"
            ".TP\n"
            "\\fBSEND_TO\\fR\n"
            "The default of \\-\\-to (send, setup).\n"
            ".TP\n"
            "\\fBTMPDIR\\fR\n"
            "Where it is kept.\n"
            ".SH FILES\n"
            ".TP\n"
            "\\fBHOME/lastiid\\fR\n"
            "The counter.\n"
            ".SH EXIT STATUS\n"
            ".TP\n"
            "\\fB0\\fR\n"
            "The work was done.\n"
            ".TP\n"
            "\\fB1\\fR\n"
            "Some work failed: a file, the invoice library, a line of a batch, or the state of the home.\n"
            ".TP\n"
            "\\fB2\\fR\n"
            "Bad usage: the command line was wrong, and nothing was done.\n"
            ".TP\n"
            "\\fB129, 130, 143\\fR\n"
            "A run stopped by SIGHUP, SIGINT or SIGTERM: after the work in hand, or while it waited for the "
            "home's lock, with nothing written.\n"
            ".SH EXAMPLES\n"
            ".PP\n"
            "Sends f.\n"
            ".PP\n"
            ".RS 4n\n"
            ".nf\n"
            "qalo\\-invoice send \\e\n"
            "  f\n"
            ".fi\n"
            ".RE\n"
            ".SH SEE ALSO\n"
            ".BR bash (1) ,\n"
            ".BR man\\-pages (7)\n");
}

}  // namespace
}  // namespace qalo::invoice_tool
