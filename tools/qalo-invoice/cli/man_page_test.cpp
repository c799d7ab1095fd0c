#include "qalo-invoice/cli/man_page.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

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
  for (const auto& [text, escaped] : cases) EXPECT_EQ(roff_escaped(text), escaped) << text;
}

int no_run(command_context&) { return 0; }

TEST(ManPage, MadeFromTheTable) {
  const command_def send{"send",
                         "send the invoices",
                         "[--to ADDRESS]",
                         "Sends each invoice.\n.dot and \\slash\n",
                         {{"to", "ADDRESS", 1, "where they go", "SEND_TO"}, {"quiet", "", 1, "say less", ""}},
                         "",
                         no_run};
  const command_def hidden{"setup", "set up", "[DIR]", "Sets up DIR.\n", {{"force", "", 1, "redo", "SETUP_FORCE"}},
                           "", no_run, false};
  EXPECT_EQ(man_page({&send, &hidden}, "1.2.3"),
            ".TH QALO\\-INVOICE 1 \"\" \"qalo\\-invoice 1.2.3\" \"User Commands\"\n"
            ".SH NAME\n"
            "qalo\\-invoice \\- Issues, renders and lists the invoices of an invoice home.\n"
            ".SH SYNOPSIS\n"
            ".nf\n"
            "\\fBqalo\\-invoice send\\fR [\\-\\-to ADDRESS]\n"
            "\\fBqalo\\-invoice setup\\fR [DIR]\n"
            "\\fBqalo\\-invoice help\\fR [COMMAND]\n"
            "\\fBqalo\\-invoice \\-\\-version\\fR\n"
            ".fi\n"
            ".SH DESCRIPTION\n"
            "Issues, renders and lists the invoices of an invoice home.\n"
            "A FILE given as '\\-' is read from standard input.\n"
            ".SH COMMANDS\n"
            ".SS send\n"
            "send the invoices\n"
            ".PP\n"
            ".nf\n"
            "Sends each invoice.\n"
            "\\&.dot and \\eslash\n"
            "\n"
            "  \\-\\-to ADDRESS       where they go (default $SEND_TO)\n"
            "  \\-\\-quiet            say less\n"
            ".fi\n"
            ".SS setup\n"
            "set up\n"
            ".PP\n"
            ".nf\n"
            "Sets up DIR.\n"
            ".fi\n"
            ".SH EXIT STATUS\n"
            ".nf\n"
            "Exit status: 0 done, 1 some work failed, 2 bad usage (nothing done),\n"
            "129, 130 or 143 a batch stopped by SIGHUP, SIGINT or SIGTERM.\n"
            ".fi\n"
            ".SH ENVIRONMENT\n"
            "The variables that give the options' defaults:\n"
            ".nf\n"
            "SEND_TO\n"
            "SETUP_FORCE\n"
            ".fi\n");
}

}  // namespace
}  // namespace qalo::invoice_tool
