// The client file as the `client` commands keep it, and invoices issued
// for its clients by issue --client, by a batch's client column and by a
// JSON invoice's "client".
#include <gtest/gtest.h>

#include <cstdio>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// Ends the refusals of a malformed command line and of the values given to add. An unknown client
// or field, or a bad value given to set, is told without it.
const std::string try_client = "Try 'qalo-invoice client --help'.\n";

// Runs the tool on the fixture's home and compares whole files and whole messages, so a changed
// word or blank in the tool's output shows up here.
class Clients : public invoice_home {
 protected:
  std::string clients_path() const { return invoice_dir() + "/clients"; }
  std::string clients() const { return read_file(clients_path()).value_or("<missing>"); }
  // The action comes after --home, as the first of `args`; an empty list therefore runs the bare
  // `client` command.
  run_result client(std::vector<std::string> args) const {
    args.insert(args.begin(), {"client", "--home", home()});
    return run_tool(args);
  }
  // acme, with every value its add takes.
  void add_acme() const {
    // Some values are given in a loose form on purpose: 'gb', 'gb 987 6543 21' and '030' have to
    // be stored as GB, GB987654321 and 30, as acme_section has them.
    run_result r = client({"add", "acme", "--name", "Acme Ltd", "--addr", "2 Mill Lane", "--addr", "Unit 4",
                           "--town", "Hebden Bridge", "--postcode", "HX7 8AB", "--country", "gb", "--vat-number",
                           "gb 987 6543 21", "--company-number", "01234567", "--email", "accounts@acme.example",
                           "--peppol", "0088:5012345678900", "--payment-days", "030", "--buyer-ref", "PO-77"});
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and may fail again further down for want of acme.
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.err, "");
    ASSERT_EQ(r.out, "");
  }
  // An empty ledger gives an empty string, since back() must not be called on an empty vector.
  std::string last_ledger_line() const {
    std::vector<std::string> lines = lines_of(ledger());
    return lines.empty() ? "" : without_snapshot_tags(lines.back());
  }
  // The tagged words of the last ledger line, those after its record.
  std::string last_tags() const {
    std::string line = without_check_words(last_ledger_line());
    std::size_t first = line.find(" addr1=");
    return first == std::string::npos ? "<none>" : line.substr(first + 1);
  }
  // Input files lie in the home itself, beside the invoice directory. The path returned is the one
  // the tool is given, and so the one its messages begin with.
  std::string home_file(const std::string& name, const std::string& text) const {
    write_file(home() + "/" + name, text);
    return home() + "/" + name;
  }
};

// What add_acme() must leave in the file and what `client show acme` prints, in the file's own
// field order. Tests edit copies of it to get the text expected after a change.
const std::string acme_section =
    "[acme]\n"
    "name = Acme Ltd\n"
    "addr1 = 2 Mill Lane\n"
    "addr2 = Unit 4\n"
    "town = Hebden Bridge\n"
    "postcode = HX7 8AB\n"
    "country = GB\n"
    "vat_number = GB987654321\n"
    "company_number = 01234567\n"
    "email = accounts@acme.example\n"
    "peppol = 0088:5012345678900\n"
    "payment_days = 30\n"
    "buyer_ref = PO-77\n";

// Stands at the top of a file that add has created, followed by a blank line and the first
// section.
const std::string file_heading =
    "# Clients of this invoice home, each a '[KEY]' line and its 'field = value'\n"
    "# lines; 'qalo-invoice issue --client KEY' issues with them. Values are one\n"
    "# line of at most 200 characters. Add a client with: qalo-invoice client add\n";

TEST_F(Clients, AddShowListAndSetKeepTheFileWhole) {
  EXPECT_EQ(client({}).out, "");  // a home without clients lists none
  add_acme();
  run_result r = client({"add", "bolt-2", "--name", "Bolt & Nut"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The second add must leave the heading and acme's section byte for byte as they were, with one
  // blank line between sections. The '&' is stored as typed.
  EXPECT_EQ(clients(), file_heading + "\n" + acme_section + "\n[bolt-2]\nname = Bolt & Nut\n");

  // `client list` and the bare `client` must print the same: a key, a tab and the name, one client
  // to a line.
  for (const std::vector<std::string>& list : {std::vector<std::string>{"list"}, std::vector<std::string>{}}) {
    r = client(list);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "acme\tAcme Ltd\nbolt-2\tBolt & Nut\n");
  }
  r = client({"show", "acme"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, acme_section);

  // A value changed, one cleared, one set for the first time.
  for (const std::vector<std::string>& set : {std::vector<std::string>{"set", "bolt-2", "country", "de"},
                                              std::vector<std::string>{"set", "acme", "addr2", ""},
                                              std::vector<std::string>{"set", "acme", "name", "  Acme Holdings  "}}) {
    // The values go through the same tidying as add's: 'de' is stored as DE, and the blanks around
    // 'Acme Holdings' are dropped.
    r = client(set);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
  }
  EXPECT_EQ(client({"show", "bolt-2"}).out, "[bolt-2]\nname = Bolt & Nut\ncountry = DE\n");
  std::string changed = acme_section;
  // The 8 is the length of 'Acme Ltd'. The key line above it reads '[acme]', so the first match is
  // the name's value.
  changed.replace(changed.find("Acme Ltd"), 8, "Acme Holdings");
  // Clearing a field takes its line away instead of leaving 'addr2 = ' behind; 15 counts the line
  // with its newline.
  changed.erase(changed.find("addr2 = Unit 4\n"), 15);
  EXPECT_EQ(client({"show", "acme"}).out, changed);
  EXPECT_EQ(client({"list"}).out, "acme\tAcme Holdings\nbolt-2\tBolt & Nut\n");
}

// Every refusal names each problem, exits 2 and leaves the file as it was.
// add's options are the client file's fields, in its order, the address
// lines one option given up to three times.
TEST_F(Clients, AddTakesAnOptionPerFieldOfTheFile) {
  run_result help = run_tool({"client", "--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  // The leading newline ties the match to the start of a help line, so that a mention of --name
  // within the usage text is not taken for the list.
  const std::size_t options = help.out.find("\n  --name N");
  ASSERT_NE(options, std::string::npos) << help.out;
  // Compares up to the end of the help, so an option added, dropped or moved must be changed here
  // too. Descriptions start after 21 characters: '  --company-number C' has 20 and fits with one
  // blank, while '  --einvoice-syntax S' has 21 and puts its description on the next line.
  EXPECT_EQ(help.out.substr(options + 1),
            "  --name N           add: the client's name, as invoices show it\n"
            "                     (required)\n"
            "  --addr LINE        add: an address line, up to 3\n"
            "  --town TOWN        add: the client's town\n"
            "  --postcode CODE    add: the client's postcode\n"
            "  --country CC       add: the client's country, ISO 3166-1 alpha-2\n"
            "                     (default: the profile's buyer_country)\n"
            "  --vat-number V     add: the client's VAT number\n"
            "  --company-number C add: the client's company number\n"
            "  --email E          add: the client's email address\n"
            "  --peppol SCHEME:ID add: the client's electronic address, e.g.\n"
            "                     0088:5012345678900\n"
            "  --einvoice-syntax S\n"
            "                     add: the client's e-invoices: cii, ubl, peppol or\n"
            "                     none (default: the profile's)\n"
            "  --payment-days D   add: days from the issue date to the due date,\n"
            "                     0 to 365\n"
            "  --buyer-ref R      add: the client's reference for its invoices\n");
  // Each --addr takes the next address field, so the order given decides which is addr1, addr2 and
  // addr3.
  ASSERT_EQ(client({"add", "acme", "--name", "Acme", "--addr", "1", "--addr", "2", "--addr", "3",
                    "--einvoice-syntax", "ubl"}).status,
            0);
  EXPECT_EQ(client({"show", "acme"}).out, "[acme]\nname = Acme\naddr1 = 1\naddr2 = 2\naddr3 = 3\neinvoice_syntax = ubl\n");
  // The key is new and the name is given, which leaves the fourth --addr as the only thing to
  // refuse.
  run_result four = client({"add", "acme2", "--name", "A", "--addr", "1", "--addr", "2", "--addr", "3", "--addr", "4"});
  EXPECT_EQ(four.status, 2);
  EXPECT_EQ(four.err, "qalo-invoice: option '--addr' given more than 3 times\n" + try_client);
}

TEST_F(Clients, RefusalsLeaveTheFileUnchanged) {
  add_acme();
  // Taken once and compared after each case: a case that did write would make the later ones fail
  // as well, so look at the first failure.
  const std::string before = clients();
  struct refusal {
    std::vector<std::string> args;
    std::string err;
  };
  // Limits are tried one step outside: a key of 41 characters for 40, a town of 201 for 200, 366
  // and -1 days for 0 to 365, four address lines for three. A near miss such as 'nmae' or 'acne'
  // must bring a suggestion, while 'colour' and 'zzz' are too far from anything known and must
  // not.
  const refusal cases[] = {
      {{"add", "acme", "--name", "Other"},
       "qalo-invoice: client 'acme' exists already ('qalo-invoice client set acme FIELD VALUE' changes it)\n" +
           try_client},
      {{"add", "Acme", "--name", "Other"},
       "qalo-invoice: 'Acme' is not a client key: 1 to 40 of a-z, 0-9, '-' and '_', starting with a letter or "
       "digit\n" + try_client},
      {{"add", "-x", "--name", "Other"},
       "qalo-invoice: '-x' is not a client key: 1 to 40 of a-z, 0-9, '-' and '_', starting with a letter or "
       "digit\n" + try_client},
      {{"add", "_x", "--name", "Other"},
       "qalo-invoice: '_x' is not a client key: 1 to 40 of a-z, 0-9, '-' and '_', starting with a letter or "
       "digit\n" + try_client},
      {{"add", std::string(41, 'k'), "--name", "Other"},
       "qalo-invoice: '" + std::string(41, 'k') +
           "' is not a client key: 1 to 40 of a-z, 0-9, '-' and '_', starting with a letter or digit\n" +
           try_client},
      {{"add", "new"}, "qalo-invoice: missing --name\n" + try_client},
      {{"add", "new", "--name", " "}, "qalo-invoice: --name: must not be empty\n" + try_client},
      // All at once, in the order given.
      {{"add", "new", "--name", "N", "--country", "XX", "--vat-number", "GB1", "--email", "acme.example",
        "--peppol", "88:5012", "--payment-days", "366"},
       "qalo-invoice: --country: 'XX' is not an ISO 3166-1 alpha-2 country code\n"
       "qalo-invoice: --vat-number: 'GB1' is not a UK VAT number (GB and 9 or 12 digits, or GBGD or GBHA and 3 "
       "digits)\n"
       "qalo-invoice: --email: 'acme.example' is not an email address\n"
       "qalo-invoice: --peppol: '88:5012' is not an electronic address SCHEME:ID (4 digits, ':', an ID without "
       "blanks)\n"
       "qalo-invoice: --payment-days: '366' is not a whole number of days from 0 to 365\n" + try_client},
      {{"add", "new", "--name", "N", "--vat-number", "D1", "--peppol", "0088:50 12", "--payment-days", "-1"},
       "qalo-invoice: --vat-number: 'D1' is not a VAT number (a country prefix and 2 to 12 letters or digits)\n"
       "qalo-invoice: --peppol: '0088:50 12' is not an electronic address SCHEME:ID (4 digits, ':', an ID without "
       "blanks)\n"
       "qalo-invoice: --payment-days: '-1' is not a whole number of days from 0 to 365\n" + try_client},
      {{"add", "new", "--name", "N", "--addr", "1", "--addr", "2", "--addr", "3", "--addr", "4"},
       "qalo-invoice: option '--addr' given more than 3 times\n" + try_client},
      {{"add", "new", "--name", "N", "--town", std::string(201, 't')},
       "qalo-invoice: --town: is longer than 200 characters\n" + try_client},
      {{"set", "acme", "nmae", "X"}, "qalo-invoice: unknown field 'nmae' (did you mean 'name'?)\n"},
      {{"set", "acme", "colour", "red"}, "qalo-invoice: unknown field 'colour'\n"},
      {{"set", "acne", "name", "X"},
       "qalo-invoice: unknown client 'acne' (did you mean 'acme'?; 'qalo-invoice client add acne' adds one)\n"},
      {{"set", "zzz", "name", "X"}, "qalo-invoice: unknown client 'zzz' ('qalo-invoice client add zzz' adds one)\n"},
      {{"set", "acme", "payment_days", "1.5"},
       "qalo-invoice: payment_days: '1.5' is not a whole number of days from 0 to 365\n"},
      {{"set", "acme", "name", ""}, "qalo-invoice: name: must not be empty\n"},
      {{"set", "acme", "name"}, "qalo-invoice: 'client set' takes KEY FIELD VALUE\n" + try_client},
      {{"set", "acme", "email", "a@b.example", "--name", "X"},
       "qalo-invoice: --name: only for 'client add'\n" + try_client},
      {{"show", "acmee"},
       "qalo-invoice: unknown client 'acmee' (did you mean 'acme'?; 'qalo-invoice client add acmee' adds one)\n"},
      {{"show"}, "qalo-invoice: 'client show' takes KEY\n" + try_client},
      {{"list", "acme"}, "qalo-invoice: 'client list' takes nothing more\n" + try_client},
      {{"remove", "acme"}, "qalo-invoice: unknown action 'remove' (use list, show, add or set)\n" + try_client},
  };
  for (const refusal& c : cases) {
    // '-x' directly after add must be read as a key and refused as one, not taken for an unknown
    // option.
    run_result r = client(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    // Compares the whole of the error output, so a second message, or one in another order, fails
    // too. Cases with several bad values rely on this.
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(clients(), before) << c.err;
  }
}

// A file edited by hand is read by the same rules; its first fault is told
// at its line, and stops every command that reads it.
TEST_F(Clients, HandEditedFileFaultsAreToldAtTheirLine) {
  // `reason` begins with the line number, because the message is built as path, ':' and reason.
  struct fault {
    std::string text;
    std::string reason;
  };
  const fault cases[] = {
      {"name = Stray\n", "1: 'name' is outside a client: start one with '[KEY]'"},
      {"# clients\n\n[acme]\nname = A\n[acme]\nname = B\n", "5: client 'acme' is already given on line 3"},
      {"[acme]\nname = A\nname = B\n", "3: 'name' is already set on line 2"},
      {"[Acme Ltd]\nname = A\n",
       "1: 'Acme Ltd' is not a client key: 1 to 40 of a-z, 0-9, '-' and '_', starting with a letter or digit"},
      {"[acme]\nname = A\ncolour = red\n", "3: unknown field 'colour'"},
      {"[acme]\nname = A\njust words\n", "3: expected '[KEY]' or 'field = value'"},
      {"[acme]\r\nname = A\r\ncountry = UK\r\n", "3: country: 'UK' is not an ISO 3166-1 alpha-2 country code"},
      {"[acme]\nname = A\npayment_days = 30 days\n",
       "3: payment_days: '30 days' is not a whole number of days from 0 to 365"},
      {"[acme]\nname = A\n\n[bolt]\ntown = Leeds\n", "4: client 'bolt' has no name"},
  };
  for (const fault& c : cases) {
    // Replaces the whole file, so no fault carries over into the next case.
    write_file(clients_path(), c.text);
    const std::string err = "qalo-invoice: " + clients_path() + ":" + c.reason + "\n";
    run_result r = client({"list"});
    // A file that cannot be read exits with 1, unlike a bad key or a bad option, which exits with
    // 2.
    EXPECT_EQ(r.status, 1) << c.reason;
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, "");
    // This issue has no due date either, yet the client file's fault must be the one line told:
    // the file is read before the other values are judged.
    r = run_tool({"issue", "--home", home(), "--client", "acme", "--issue-date", "2026-12-18", "--concept", "X",
                  "--subtotal", "1", "--vat", "0.2"});
    EXPECT_EQ(r.status, 1) << c.reason;
    EXPECT_EQ(r.err, err);
    // The run must stop before an invoice is recorded.
    EXPECT_EQ(ledger(), "") << c.reason;
  }
  // What the tool writes itself reads back: a byte-order mark, blanks and
  // comments are not part of it.
  write_file(clients_path(), "\xEF\xBB\xBF# ours\n  [ acme ]  \n\tname =  Acme Ltd \n# gone\ntown=Leeds\n");
  // A comment between two fields does not end the section, so town still belongs to acme. Show
  // prints the stored form, whatever the spacing in the file.
  EXPECT_EQ(client({"show", "acme"}).out, "[acme]\nname = Acme Ltd\ntown = Leeds\n");
}

// The options of an issue that the client stands in for, the ledger line
// and the PDF as the client receives it.
TEST_F(Clients, IssueForAClientFillsWhatIsNotGiven) {
  add_acme();
  // Leaves out the due date, the client's name and the address, so that each has to come from
  // acme. The list is used again below with options added to it.
  const std::vector<std::string> issue = {"issue",     "--home", home(), "--client", "acme", "--issue-date",
                                          "2026-12-18", "--concept", "Boiler repair", "--subtotal", "100",
                                          "--vat",     "20"};
  // The client's values win over the environment's defaults.
  run_result r = run_tool(issue, {"QALO_INVOICE_CLIENT_REF=Someone", "QALO_INVOICE_ADDR3=Elsewhere",
                                  "QALO_INVOICE_DUE_DATE=2026-12-25"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The file's name holds the due date, which makes this the check of payment_days: 30 days from
  // 18 December are 13 to the month's end and 17 in January. The environment's 25 December must
  // not appear.
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2027-01-17.pdf") + "\n");
  // Blanks inside a value are written as %20, since blanks part the tags. An invoice given by
  // concept and subtotal records neither town, postcode nor buyer_ref, although acme has them.
  EXPECT_EQ(last_tags(), "addr1=2%20Mill%20Lane addr2=Unit%204 buyer_country=GB client=acme out=pdf tag= vat_rate=20");
  const std::string text = pdf_text(outbox("invoice__16671_2027-01-17.pdf"));
  for (const char* shown : {"Acme Ltd", "2 Mill Lane", "Unit 4", "2027-01-17"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  }
  EXPECT_EQ(text.find("Elsewhere"), std::string::npos) << text;

  // Options given win; an --addr replaces the client's address whole.
  std::vector<std::string> own = issue;
  // One --addr is enough to drop both of acme's lines; were lines replaced singly, 'Unit 4' would
  // stay under the new street.
  own.insert(own.end(), {"--client-ref", "Acme (North)", "--addr", "9 Dock Road", "--due-date", "2027-02-01",
                         "--buyer-country", "IE"});
  r = run_tool(own);
  ASSERT_EQ(r.status, 0) << r.err;
  // No addr2 may be left. The tag client=acme stays even though the name, address, country and due
  // date were all given by hand.
  EXPECT_EQ(last_tags(), "addr1=9%20Dock%20Road buyer_country=IE client=acme out=pdf tag= vat_rate=20");
  // The second invoice takes the next number, 16672, and its name carries the due date given
  // instead of the one worked out.
  const std::string own_text = pdf_text(outbox("invoice__16672_2027-02-01.pdf"));
  EXPECT_NE(own_text.find("Acme (North)"), std::string::npos) << own_text;
  EXPECT_EQ(own_text.find("Mill Lane"), std::string::npos) << own_text;
}

TEST_F(Clients, AnInvoiceOfLinesTakesTheClientsDetails) {
  add_acme();
  // Only the postcode is given. Unlike the address lines it is replaced by itself, so the town
  // must still come from acme.
  run_result r = run_tool({"issue", "--home", home(), "--client", "acme", "--issue-date", "2026-12-30",
                           "--item", "Survey", "--qty", "2", "--unit", "HUR", "--price", "40", "--vat-rate", "20",
                           "--postcode", "HX7 9ZZ"});
  ASSERT_EQ(r.status, 0) << r.err;
  // 30 days on from the 30th of December.
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2027-01-29.pdf") + "\n");
  const std::string line = last_ledger_line();
  // The blanks around a word make it match a whole tag, not the end of a longer name or the start
  // of a longer value. town has none after it, so it may also be the last tag.
  for (const char* word : {" addr1=2%20Mill%20Lane ", " addr2=Unit%204 ", " buyer_country=GB ", " buyer_ref=PO-77 ",
                           " client=acme ", " postcode=HX7%209ZZ ", " town=Hebden%20Bridge"}) {
    EXPECT_NE(line.find(word), std::string::npos) << word << "\n" << line;
  }
  const std::string text = pdf_text(outbox("invoice__16671_2027-01-29.pdf"));
  // The PDF sets town and postcode on one line, so a single search shows the client's town beside
  // the postcode given as an option.
  for (const char* shown : {"Acme Ltd", "Hebden Bridge HX7 9ZZ", "PO-77"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  }
}

TEST_F(Clients, AnIssueForNoClientIsRefusedBeforeAnythingIsWritten) {
  add_acme();
  // A client without payment_days, needed for the case where nothing gives a due date.
  ASSERT_EQ(client({"add", "nodays", "--name", "No Days"}).status, 0);
  struct refusal {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string try_issue = "Try 'qalo-invoice issue --help'.\n";
  // Read after the setup and compared after each case: a refused issue must not use up an invoice
  // number.
  const std::string count = counter();
  // A key that finds no client stops the run with that one line, without a further complaint about
  // the missing due date. In the third case the client is found, but 30 days cannot be counted
  // from '18/12/2026', so the message names the client's field along with the bad date.
  const refusal cases[] = {
      {{"--client", "acmd", "--issue-date", "2026-12-18"}, 2,
       "qalo-invoice: unknown client 'acmd' (did you mean 'acme'?; 'qalo-invoice client add acmd' adds one)\n"},
      {{"--client", "ACME", "--issue-date", "2026-12-18"}, 2,
       "qalo-invoice: 'ACME' is not a client key: 1 to 40 of a-z, 0-9, '-' and '_', starting with a letter or "
       "digit\n"},
      {{"--client", "acme", "--issue-date", "18/12/2026"}, 2,
       "qalo-invoice: client 'acme' payment_days: the issue date '18/12/2026' is not a calendar date YYYY-MM-DD, "
       "so payment_days cannot give the due date\n" + try_issue},
      {{"--client", "nodays", "--issue-date", "2026-12-18"}, 2,
       "qalo-invoice: missing --due-date (or QALO_INVOICE_DUE_DATE)\n" + try_issue},
  };
  for (const refusal& c : cases) {
    std::vector<std::string> args = {"issue", "--home", home(), "--concept", "X", "--subtotal", "1", "--vat", "0.2"};
    // The case's options follow a complete amount and concept, so the client or the dates are all
    // there is to refuse.
    args.insert(args.end(), c.args.begin(), c.args.end());
    run_result r = run_tool(args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ledger(), "");
    EXPECT_EQ(counter(), count);
  }
}

TEST_F(Clients, BatchTablesAndJsonNameTheirClients) {
  add_acme();
  // The form of old: client_ref and due_date may be left to the client.
  const std::string tsv = home_file("week.tsv",
                                    "issue_date\tclient\tconcept\tsubtotal\ttotal_vat\n"
                                    "2026-12-18\tacme\tService\t10\t2\n"
                                    "2026-12-18\tacmx\tService\t10\t2\n"
                                    "2026-12-18\t\tService\t10\t2\n");
  // One good row between the heading and two bad ones: each row stands or falls by itself, so the
  // good one is still issued.
  run_result r = run_tool({"batch", "--home", home(), tsv});
  // Any failed row makes the batch exit with 1, even though an invoice was issued.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2027-01-17.pdf") + "\n");
  EXPECT_EQ(r.err, tsv + ":3: client: unknown client 'acmx' (did you mean 'acme'?; 'qalo-invoice client add acmx' "
                         "adds one)\n" +
                       tsv + ":4: due_date: must be given\n" + tsv + ":4: client_ref: must be given\n" + tsv +
                       ": issued 1, failed 2\n");
  std::string line = last_ledger_line();
  // The tags stand in alphabetical order, which puts batch= between the address and buyer_country.
  EXPECT_NE(line.find(" addr1=2%20Mill%20Lane addr2=Unit%204 batch="), std::string::npos) << line;
  EXPECT_NE(line.find(" buyer_country=GB client=acme "), std::string::npos) << line;

  // A cell given wins; a table with an 'invoice' column takes its details.
  const std::string csv = home_file("lines.csv",
                                    "invoice,issue_date,due_date,client,client_ref,description,qty,price,vat_rate\n"
                                    "A1,2026-12-18,2027-03-01,acme,Acme Leeds,Survey,1,50,20\n");
  // The row gives its own due date and client_ref, and both must win over acme's 30 days and its
  // name.
  r = run_tool({"batch", "--home", home(), csv});
  EXPECT_EQ(r.status, 0) << r.err;
  // The number after 16671: the two rows that failed above used none.
  EXPECT_EQ(r.out, "16672\t" + outbox("invoice__16672_2027-03-01.pdf") + "\n");
  line = last_ledger_line();
  for (const char* word : {" buyer_ref=PO-77 ", " client=acme ", " postcode=HX7%208AB ", " town=Hebden%20Bridge"}) {
    EXPECT_NE(line.find(word), std::string::npos) << word << "\n" << line;
  }
  EXPECT_NE(pdf_text(outbox("invoice__16672_2027-03-01.pdf")).find("Acme Leeds"), std::string::npos);

  // JSON by --from and as JSON Lines.
  const std::string json = home_file(
      "one.json",
      R"({"issue_date": "2026-12-18", "client": "acme", "lines": [{"description": "Fix", "qty": 1, "price": 5, "vat_rate": 20}]})");
  // With neither due_date nor client_ref in the object, the client has to supply them just as it
  // does for --client.
  r = run_tool({"issue", "--home", home(), "--from", json});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16673\t" + outbox("invoice__16673_2027-01-17.pdf") + "\n");
  EXPECT_NE(last_ledger_line().find(" client=acme "), std::string::npos) << last_ledger_line();
  const std::string jsonl = home_file("day.jsonl",
                                      R"({"issue_date": "2026-12-18", "client": "acme", "concept": "Old", "subtotal": 1, "total_vat": 0.2})"
                                      "\n"
                                      R"({"issue_date": "2026-12-18", "client": "bolt", "concept": "Old", "subtotal": 1, "total_vat": 0.2})"
                                      "\n");
  r = run_tool({"batch", "--home", home(), jsonl});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "16674\t" + outbox("invoice__16674_2027-01-17.pdf") + "\n");
  EXPECT_EQ(r.err, jsonl + ":2: client: unknown client 'bolt' ('qalo-invoice client add bolt' adds one)\n" + jsonl +
                       ": issued 1, failed 1\n");
  // The form of old carries no details.
  line = last_ledger_line();
  EXPECT_NE(line.find(" client=acme "), std::string::npos) << line;
  EXPECT_EQ(line.find("town="), std::string::npos) << line;
  // The same unknown client in a single invoice exits with 2, as a usage error with the hint to
  // issue's help, and the message names the file without a line number.
  r = run_tool({"issue", "--home", home(), "--from",
                home_file("bad.json", R"({"issue_date": "2026-12-18", "client": "bolt", "concept": "Old", "subtotal": 1, "total_vat": 0.2})")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "qalo-invoice: " + home() + "/bad.json: client: unknown client 'bolt' ('qalo-invoice client add bolt' adds one)\nTry 'qalo-invoice issue --help'.\n");
}

// An issued invoice keeps the client's values it was issued with: changed
// later, the client changes none of its files as they are made again.
TEST_F(Clients, AnIssuedInvoiceRendersAsIssuedAfterItsClientChanges) {
  // Has to be in place before the issue, so that an e-invoice is written beside the PDF.
  write_file(invoice_dir() + "/profile", einvoice_profile_text);
  add_acme();
  run_result r = run_tool({"issue", "--home", home(), "--client", "acme", "--issue-date", "2026-12-18", "--item",
                           "Survey", "--qty", "1", "--price", "50", "--vat-rate", "20"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pdf = outbox("invoice__16671_2027-01-17.pdf");
  const std::string xml = outbox("invoice__16671_2027-01-17.xml");
  // Both texts are kept as first issued. The checks for the name that follow make sure that the
  // later comparisons are not between two missing or empty files.
  const std::string text = pdf_text(pdf);
  const std::string einvoice = read_file(xml).value_or("<missing>");
  ASSERT_NE(text.find("Acme Ltd"), std::string::npos) << text;
  ASSERT_NE(einvoice.find("Acme Ltd"), std::string::npos) << einvoice;
  // Picks values that show in the files, and payment_days, which decides their names: with 7 days
  // the due date would be 2026-12-25 and the files would not be found where they were.
  for (const auto& [field, value] : {std::pair{"name", "Acme Renamed"}, std::pair{"addr1", "1 New Street"},
                                     std::pair{"town", "York"}, std::pair{"country", "FR"},
                                     std::pair{"payment_days", "7"}}) {
    ASSERT_EQ(client({"set", "acme", field, value}).status, 0) << field;
  }
  // Two ways to make the files again: render for the one number, and check --repair, which has to
  // notice by itself that they are gone.
  for (const std::vector<std::string>& again : {std::vector<std::string>{"render", "--home", home(), "16671"},
                                                std::vector<std::string>{"check", "--home", home(), "--repair"}}) {
    // Without the removal, files left from the issue or from the round before would pass the
    // comparison even if the command wrote nothing.
    std::remove(pdf.c_str());
    std::remove(xml.c_str());
    r = run_tool(again);
    EXPECT_EQ(r.status, 0) << r.err;
    // The PDF is compared by the text taken from it, the XML by its exact bytes.
    EXPECT_EQ(pdf_text(pdf), text) << again[0];
    EXPECT_EQ(read_file(xml).value_or("<missing>"), einvoice) << again[0];
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
