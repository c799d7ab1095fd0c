// check reads the client file as the commands read it: each kind of damage
// their reader refuses is a problem of the home, told as they tell it.
#include <gtest/gtest.h>

#include <string>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// Its tests issue no invoice, so the counter and the ledger stay at 0 and the problem each one
// expects comes from the client file.
class CheckClients : public invoice_home {
 protected:
  std::string clients() const { return invoice_dir() + "/clients"; }
};

TEST_F(CheckClients, EachLineTheReaderRefusesIsAProblem) {
  const std::string summary = "counter 0, ledger 0 invoices, 0 void\n";
  struct damage_case {
    const char* what;
    std::string text;
    std::string found;  // after the file's path
  };
  const damage_case cases[] = {
      {"a key of capitals", "[Acme]\nname = Acme Ltd\n",
       ":1: 'Acme' is not a client key: 1 to 40 of a-z, 0-9, '-' and '_', starting with a letter or digit"},
      {"a key too long", "[" + std::string(41, 'a') + "]\nname = Acme Ltd\n",
       ":1: '" + std::string(41, 'a') +
           "' is not a client key: 1 to 40 of a-z, 0-9, '-' and '_', starting with a letter or digit"},
      {"a key given twice", "[acme]\nname = Acme Ltd\n\n[acme]\nname = Acme Two\n",
       ":4: client 'acme' is already given on line 1"},
      {"a value before any client", "name = Acme Ltd\n[acme]\nname = Acme Ltd\n",
       ":1: 'name' is outside a client: start one with '[KEY]'"},
      {"a line of neither form", "[acme]\nname = Acme Ltd\nAcme\n", ":3: expected '[KEY]' or 'field = value'"},
      {"an unknown field", "[acme]\nname = Acme Ltd\ncolour = red\n", ":3: unknown field 'colour'"},
      {"a field given twice", "[acme]\nname = Acme Ltd\nname = Acme\n", ":3: 'name' is already set on line 2"},
      {"a bad country", "[acme]\nname = Acme Ltd\ncountry = XX\n",
       ":3: country: 'XX' is not an ISO 3166-1 alpha-2 country code"},
      {"a bad payment term", "[acme]\nname = Acme Ltd\npayment_days = 400\n",
       ":3: payment_days: '400' is not a whole number of days from 0 to 365"},
      {"a bad e-invoice syntax", "[acme]\nname = Acme Ltd\neinvoice_syntax = pdf\n",
       ":3: einvoice_syntax: 'pdf' is not one of cii, ubl, peppol, none"},
      {"an empty name", "[acme]\nname =\n", ":2: name: must not be empty"},
      {"a client without a name", "[acme]\ntown = York\n", ":1: client 'acme' has no name"},
      {"a value too long", "[acme]\nname = " + std::string(201, 'x') + "\n", ":2: name: is longer than 200 characters"},
      {"invalid UTF-8", "[acme]\nname = Caf\xC3\n", ":2: name: is not valid UTF-8"},
      {"a control byte", "[acme]\nname = Acme\x01 Ltd\n", ":2: name: holds the control byte 0x01"},
      {"a CR left before CR LF", "[acme]\r\nname = Acme Ltd\r\r\n", ":2: name: holds the control byte 0x0D"},
      {"CR line ends alone", "[acme]\rname = Acme Ltd\r", ":1: expected '[KEY]' or 'field = value'"},
      {"a last line cut short", "[acme]\nname = Acme Ltd\n[bro", ":3: expected '[KEY]' or 'field = value'"},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(clients(), c.text);
    const std::string line = clients() + c.found;
    // The commands' own refusal is the oracle.
    run_result listed = run_tool({"client", "list", "--home", home()});
    EXPECT_EQ(listed.status, 1);
    // client list stops at the damage and tells it on stderr behind the program's name; check puts
    // the same line on stdout as a finding.
    EXPECT_EQ(listed.err, "qalo-invoice: " + line + "\n");

    run_result found = run_tool({"check", "--home", home()});
    EXPECT_EQ(found.status, 1);
    // The summary still comes first, and the verdict offers no --repair, since none of these
    // faults is one it mends.
    EXPECT_EQ(found.out, summary + line + "\n1 problem\n");
    EXPECT_EQ(found.err, "");
    run_result repair = run_tool({"check", "--home", home(), "--repair"});
    EXPECT_EQ(repair.status, 1);
    EXPECT_EQ(repair.out, found.out) << "a person mends the client file";
    EXPECT_EQ(read_file(clients()), c.text);
  }
}

TEST_F(CheckClients, AFileTheReaderTakesIsNoProblem) {
  const std::string consistent = "counter 0, ledger 0 invoices, 0 void\nconsistent\n";
  EXPECT_EQ(run_tool({"check", "--home", home()}).out, consistent) << "no client file is a home without clients";
  // The first text mixes what the reader puts up with: a byte order mark, a comment, CR LF beside
  // LF and a blank line. The second has no line end after its last field.
  for (const std::string& text : {std::string("\xEF\xBB\xBF# ours\n[acme]\r\nname = Acme Ltd\r\n\r\n[bell]\nname = Bell\n"),
                                  std::string("[acme]\nname = Acme Ltd")}) {
    write_file(clients(), text);
    ASSERT_EQ(run_tool({"client", "list", "--home", home()}).status, 0);
    run_result r = run_tool({"check", "--home", home()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, consistent);
  }
}

TEST_F(CheckClients, AClientFileThatCannotBeReadIsAProblem) {
  // A directory in the file's place cannot be read as a file even by root, whom permission bits
  // would not stop. The fault names the path without a line number, as no line was read.
  ASSERT_EQ(run_program({"mkdir", clients()}).status, 0);
  run_result r = run_tool({"check", "--home", home()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "counter 0, ledger 0 invoices, 0 void\n" + clients() + ": Is a directory\n1 problem\n");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
