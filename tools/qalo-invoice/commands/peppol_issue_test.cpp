// Peppol e-invoices issued by the built tool: invoices and credit notes of
// several homes, every file beside a PDF through the Peppol rules and the
// standard's own, every CII taken out of a PDF through the standard's; the
// refusals before a number is given out; and re-rendering the same.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "einvoice/en16931_run.h"
#include "einvoice/peppol_run.h"
#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

const char* const today = "QALO_INVOICE_TODAY=2026-12-20";

// The names in `dir` that end with `suffix`, sorted.
std::vector<std::string> names_ending(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        names.push_back(name);
      }
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The number a run of issue or credit printed before its tab.
std::string number_of(const run_result& r) { return r.out.substr(0, r.out.find('\t')); }

// The profile of the tests' homes, with a BIC beside its IBAN.
const std::string vat_seller = std::string(einvoice_profile_text) + "bic = NWBKGB2L\n";

// A seller reached by its GLN, paid by sort code, Peppol by default.
const char* const gln_seller =
    "trading_name = Hebble Joinery\n"
    "address_line1 = 3 Canal Wharf\n"
    "address_line2 = Hebden Bridge\n"
    "postcode = HX7 8AB\n"
    "vat_number = GB987654321\n"
    "sort_code = 60-16-13\n"
    "account_number = 31926819\n"
    "einvoice_syntax = peppol\n"
    "peppol_scheme = 0088\n"
    "peppol_id = 5060012349998\n";

// The lines of an invoice of standard, zero-rated and exempt lines.
const std::vector<std::string> mixed_lines = {
    "--item", "Labour",    "--qty", "3", "--unit", "DAY", "--price", "220", "--discount", "5", "--vat-rate", "20",
    "--item", "Car seat",  "--qty", "1", "--unit", "H87", "--price", "89.99", "--vat-rate", "5",
    "--item", "Books",     "--qty", "4", "--price", "12.50", "--zero-rated",
    "--item", "Exam fees", "--qty", "1", "--price", "150", "--exempt", "Exempt: examination services"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Issues, in homes under `root`, Peppol invoices and credit notes of every
// kind the tool makes, all of them Peppol; fails the test on any refusal.
void issue_all(const std::string& root, std::vector<std::string>& homes) {
  // A seller by its VAT number, paid by IBAN; the profile's syntax cii, so
  // Peppol comes from the option or the client.
  const std::string vat_home = root + "/vat";
  homes.push_back(vat_home);
  ASSERT_EQ(run_tool({"init", vat_home}).status, 0);
  write_file(vat_home + "/invoice/profile", vat_seller);
  auto issue = [](const std::string& home, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"issue", "--home", home, "--issue-date", "2026-12-01", "--due-date", "2026-12-31"};
    run_result r = run_tool(joined(all, args));
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  };
  auto credit = [](const std::string& home, const std::vector<std::string>& args) {
    run_result r = run_tool(joined({"credit", "--home", home}, args), {today});
    EXPECT_EQ(r.status, 0) << r.err;
  };
  // One line, a GLN buyer, the buyer's reference only.
  issue(vat_home, {"--einvoice", "peppol", "--client-ref", "Hollin Foods plc", "--addr", "4 Mill Lane", "--addr",
                   "York", "--buyer-endpoint", "0088:5012345678900", "--buyer-ref", "CC-4410", "--item", "Design",
                   "--qty", "1", "--price", "1250", "--vat-rate", "20"});
  // Many lines of S, Z and E, a buyer by its VAT number, the order only.
  run_result mixed =
      issue(vat_home, joined({"--einvoice", "peppol", "--client-ref", "Moor & Dale <Ltd>", "--addr", "Unit 9",
                              "--town", "Skipton", "--postcode", "BD23 1AA", "--buyer-endpoint", "9932:GB555666777",
                              "--order-ref", "PO 2026/118", "--note", "Thank you & goodbye"},
                             mixed_lines));
  // Its credit notes, Peppol as it was: a part, then the rest.
  credit(vat_home, {number_of(mixed), "--reason", "Car seat returned", "--item", "Car seat", "--qty", "1", "--unit",
                    "H87", "--price", "89.99", "--vat-rate", "5"});
  credit(vat_home, {number_of(mixed), "--reason", "The rest"});
  // A client whose own syntax is Peppol, with its address and reference.
  ASSERT_EQ(run_tool({"client", "--home", vat_home, "add", "fell", "--name", "Fell Outdoor Ltd", "--addr",
                      "2 Beck Side", "--town", "Kendal", "--postcode", "LA9 4AA", "--peppol", "0088:4000001000005",
                      "--buyer-ref", "FELL-7", "--einvoice-syntax", "peppol", "--payment-days", "30"})
                .status,
            0);
  issue(vat_home, {"--client", "fell", "--item", "Survey", "--qty", "2.5", "--unit", "HUR", "--price", "64",
                   "--vat-rate", "20", "--item", "Maps", "--qty", "2", "--price", "7.5", "--zero-rated"});
  // And in a batch, line by line, where the profile's syntax is cii.
  const std::string fell_batch = root + "/fell.jsonl";
  write_file(fell_batch,
             "{\"issue_date\": \"2026-12-04\", \"client\": \"fell\", \"lines\": [{\"description\": \"Guiding\", "
             "\"qty\": 1, \"unit\": \"DAY\", \"price\": \"300\", \"vat_rate\": \"20\"}]}\n");
  run_result fell = run_tool({"batch", "--home", vat_home, fell_batch});
  EXPECT_EQ(fell.status, 0) << fell.err;

  // A seller by its GLN, paid by sort code, Peppol by its profile.
  const std::string gln_home = root + "/gln";
  homes.push_back(gln_home);
  ASSERT_EQ(run_tool({"init", gln_home}).status, 0);
  write_file(gln_home + "/invoice/profile", gln_seller);
  ASSERT_EQ(run_tool({"client", "--home", gln_home, "add", "hartley", "--name", "Mrs J. Hartley", "--addr",
                      "12 Mill Lane", "--town", "Hebden Bridge", "--postcode", "HX7 8AB", "--peppol",
                      "9932:GB111222333"})
                .status,
            0);
  // From a client, the order reference given beside it.
  run_result from_client = issue(gln_home, joined({"--client", "hartley", "--order-ref", "Kitchen skirting"}, mixed_lines));
  credit(gln_home, {number_of(from_client), "--reason", "Cancelled"});
  // The client's address set aside by the option.
  issue(gln_home, {"--client", "hartley", "--buyer-endpoint", "0088:5012345678900", "--buyer-ref", "HART-1", "--item",
                   "Oak skirting board", "--qty", "14", "--unit", "MTR", "--price", "12.40", "--vat-rate", "20"});
  // From JSON, and from a batch of JSON Lines: one line by its client, one
  // by its own address.
  const std::string json = root + "/invoice.json";
  write_file(json,
             "{\"issue_date\": \"2026-12-02\", \"due_date\": \"2027-01-01\", \"client_ref\": \"Calder Trust\", "
             "\"cli_addr1\": \"1 Weir Street\", \"cli_addr2\": \"Todmorden\", \"buyer_endpoint\": \"0088:5012345678900\", "
             "\"buyer_ref\": \"CT-9\", \"lines\": [{\"description\": \"Bench\", \"qty\": 1, \"price\": \"480\", "
             "\"vat_rate\": \"20\"}]}\n");
  run_result from_json = run_tool({"issue", "--home", gln_home, "--from", json});
  EXPECT_EQ(from_json.status, 0) << from_json.err;
  const std::string jsonl = root + "/week.jsonl";
  write_file(jsonl,
             "{\"issue_date\": \"2026-12-03\", \"due_date\": \"2027-01-02\", \"client\": \"hartley\", "
             "\"order_ref\": \"Shelves\", \"lines\": [{\"description\": \"Shelves\", \"qty\": 3, \"price\": \"35\", "
             "\"vat_rate\": \"20\"}]}\n"
             "{\"issue_date\": \"2026-12-03\", \"due_date\": \"2027-01-02\", \"client_ref\": \"Calder Trust\", "
             "\"cli_addr1\": \"Todmorden\", \"buyer_endpoint\": \"9932:GB444555666\", \"buyer_ref\": \"CT-10\", "
             "\"lines\": [{\"description\": \"Repairs\", \"qty\": 2, \"unit\": \"HUR\", \"price\": \"40\", "
             "\"vat_rate\": \"20\"}, {\"description\": \"Leaflet\", \"qty\": 1, \"price\": \"2\", \"zero_rated\": true}]}\n");
  run_result batch = run_tool({"batch", "--home", gln_home, jsonl});
  EXPECT_EQ(batch.status, 0) << batch.err;
}

// What issue_all() made under `work`: the e-invoices beside the PDFs, and
// the CII of each PDF taken out into `work`.
struct issued_files {
  std::vector<std::string> beside;
  std::vector<std::string> attached;
};

void issue_and_collect(const std::string& work, issued_files& files) {
  std::vector<std::string> homes;
  issue_all(work, homes);
  for (const std::string& home : homes) {
    const std::string outbox = home + "/invoice/outbox/";
    for (const std::string& name : names_ending(outbox, ".xml")) files.beside.push_back(outbox + name);
    for (const std::string& name : names_ending(outbox, ".pdf")) {
      const std::string to = work + "/" + std::to_string(files.attached.size()) + ".cii.xml";
      run_result detached = run_program({"pdfdetach", "-savefile", "factur-x.xml", "-o", to, outbox + name});
      ASSERT_EQ(detached.status, 0) << detached.err;
      files.attached.push_back(to);
    }
  }
}

class PeppolThroughTheTool : public peppol_run {};

TEST_F(PeppolThroughTheTool, EveryIssuedPeppolFilePassesThePeppolRules) {
  temp_dir work;
  issued_files files;
  issue_and_collect(work.path(), files);
  ASSERT_FALSE(HasFailure());
  // Four invoices and two credit notes of the first home, five invoices
  // and a credit note of the second.
  ASSERT_EQ(files.beside.size(), 12u);
  for (const std::string& file : files.beside) {
    EXPECT_NE(read_file(file).value_or("").find("urn:fdc:peppol.eu:2017:poacc:billing:3.0"), std::string::npos) << file;
  }
  expect_all_valid(files.beside);
}

class PeppolThroughTheToolUnderTheStandardsRules : public en16931_run {};

TEST_F(PeppolThroughTheToolUnderTheStandardsRules, EveryIssuedFileAndEveryAttachedCiiPasses) {
  temp_dir work;
  issued_files files;
  issue_and_collect(work.path(), files);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(files.attached.size(), files.beside.size());
  expect_all_valid(files.attached, files.beside, warnings::fail);
}

// A home with a client whose address is on no list Peppol takes, one
// without an address, and an invoice issued with CII.
class PeppolRefusals : public invoice_home {
 protected:
  void SetUp() override {
    invoice_home::SetUp();
    write_file(invoice_dir() + "/profile", vat_seller);
    for (const std::vector<std::string>& add :
         {std::vector<std::string>{"off", "--name", "Off List Ltd", "--addr", "York", "--peppol", "1234:X1"},
          std::vector<std::string>{"bare", "--name", "Bare Ltd", "--addr", "York", "--buyer-ref", "B-1"}}) {
      run_result r = run_tool(joined({"client", "--home", home(), "add"}, add));
      ASSERT_EQ(r.status, 0) << r.err;
    }
    run_result cii = run_tool(joined({"issue", "--home", home(), "--issue-date", "2026-12-01", "--due-date",
                                      "2026-12-31", "--client-ref", "Hollin", "--addr", "York", "--buyer-ref", "CC-1"},
                                     {"--item", "Design", "--qty", "1", "--price", "100", "--vat-rate", "20"}));
    ASSERT_EQ(cii.status, 0) << cii.err;
  }

  std::vector<std::string> peppol_issue(const std::vector<std::string>& args) const {
    return joined({"issue", "--home", home(), "--issue-date", "2026-12-18", "--due-date", "2027-01-17",
                   "--einvoice", "peppol"},
                  args);
  }

  // What a refusal must leave as it was.
  std::string state() const {
    std::string all = counter() + "\n" + ledger() + "\n";
    for (const std::string& name : names_ending(invoice_dir() + "/outbox", "")) all += name + "\n";
    return all;
  }
};

TEST_F(PeppolRefusals, AreToldBeforeANumberAndWriteNothing) {
  const std::vector<std::string> line = {"--item", "Design", "--qty", "1", "--price", "100", "--vat-rate", "20"};
  const std::vector<std::string> named = {"--client-ref", "Hollin", "--addr", "York"};
  const std::string usage = "Try 'qalo-invoice issue --help'.\n";
  const std::string list = "is not on the Peppol list of electronic address schemes (e.g. 0088 a GLN, 9932 a UK VAT "
                           "number)";
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {"no buyer address",
       peppol_issue(joined(joined(named, {"--buyer-ref", "CC-1"}), line)),
       2,
       "qalo-invoice: e-invoice peppol: the buyer has no electronic address: give --buyer-endpoint SCHEME:ID or set "
       "the client's with 'qalo-invoice client set KEY peppol SCHEME:ID'\n" + usage},
      {"a client without an address",
       peppol_issue(joined({"--client", "bare"}, line)),
       2,
       "qalo-invoice: e-invoice peppol: the buyer has no electronic address: give --buyer-endpoint SCHEME:ID or set "
       "the client's with 'qalo-invoice client set bare peppol SCHEME:ID'\n" + usage},
      {"a client's address on no list",
       peppol_issue(joined({"--client", "off", "--buyer-ref", "CC-1"}, line)),
       2,
       "qalo-invoice: e-invoice peppol: client 'off' peppol: scheme '1234' " + list +
           ": set another with 'qalo-invoice client set off peppol SCHEME:ID'\n" + usage},
      {"no reference",
       peppol_issue(joined(joined(named, {"--buyer-endpoint", "0088:5012345678900"}), line)),
       2,
       "qalo-invoice: e-invoice peppol: the invoice has neither a buyer reference nor an order reference, and Peppol "
       "needs one: give --buyer-ref R or --order-ref R\n" + usage},
      {"one amount",
       peppol_issue(joined(named, {"--concept", "Design", "--subtotal", "100", "--vat", "20"})),
       2,
       "qalo-invoice: e-invoice peppol: an invoice of one amount carries no buyer or order reference, which Peppol "
       "needs: give it as an invoice of lines (--item, or lines in JSON or a table) with --buyer-ref R or --order-ref "
       "R\n" + usage},
      {"a scheme on no list",
       peppol_issue(joined(joined(named, {"--buyer-ref", "CC-1", "--buyer-endpoint", "0099:X"}), line)),
       2,
       "qalo-invoice: --buyer-endpoint: scheme '0099' " + list + "\n" + usage},
      {"not a GLN",
       peppol_issue(joined(joined(named, {"--buyer-ref", "CC-1", "--buyer-endpoint", "0088:5012345678901"}), line)),
       2,
       "qalo-invoice: --buyer-endpoint: '5012345678901' is not a GLN (13 digits, the last their check digit)\n" + usage},
      {"not SCHEME:ID",
       peppol_issue(joined(joined(named, {"--buyer-ref", "CC-1", "--buyer-endpoint", "5012345678900"}), line)),
       2,
       "qalo-invoice: --buyer-endpoint: '5012345678900' is not SCHEME:ID, e.g. 0088:5060012349998\n" + usage},
      {"a credit note of an invoice without the buyer's address",
       {"credit", "--home", home(), "16671", "--reason", "Cancelled", "--einvoice", "peppol"},
       1,
       "qalo-invoice: credit note not issued: e-invoice peppol: invoice 16671 names no electronic address of its "
       "buyer for its credit note to take: give another --einvoice\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = state();
    run_result r = run_tool(c.args, {today});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(state(), before);
  }
}

TEST_F(PeppolRefusals, WhatTheProfileLacksEndsWithStatusOne) {
  const std::vector<std::string> args = peppol_issue({"--client-ref", "Hollin", "--addr", "York", "--buyer-ref", "CC-1",
                                                      "--buyer-endpoint", "0088:5012345678900", "--item", "Design",
                                                      "--qty", "1", "--price", "100", "--vat-rate", "20"});
  const struct {
    const char* profile;
    std::string err;
  } cases[] = {
      {"peppol_scheme = 0088\n",
       "qalo-invoice: e-invoice peppol: the seller profile has peppol_scheme 0088 but no peppol_id: set it with "
       "'qalo-invoice profile set peppol_id ID'\n"},
      {"peppol_id = 5060012349998\n",
       "qalo-invoice: e-invoice peppol: the seller profile has peppol_id 5060012349998 but no peppol_scheme: set it "
       "with 'qalo-invoice profile set peppol_scheme SCHEME'\n"},
      {"peppol_scheme = 0088\npeppol_id = 5060012349999\n",
       "qalo-invoice: e-invoice peppol: the seller profile's peppol_id 5060012349999 is not a GLN (13 digits, the "
       "last their check digit), as scheme 0088 needs: set it with 'qalo-invoice profile set peppol_id ID'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    write_file(invoice_dir() + "/profile", std::string(vat_seller) + c.profile);
    const std::string before = state();
    run_result r = run_tool(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(state(), before);
  }
}

TEST_F(PeppolRefusals, ABatchLineLackingWhatPeppolNeedsIsNotNumbered) {
  const std::string jsonl = home() + "/week.jsonl";
  write_file(jsonl,
             "{\"issue_date\": \"2026-12-03\", \"due_date\": \"2027-01-02\", \"client\": \"bare\", "
             "\"lines\": [{\"description\": \"Shelves\", \"qty\": 3, \"price\": \"35\", \"vat_rate\": \"20\"}]}\n"
             "{\"issue_date\": \"2026-12-03\", \"due_date\": \"2027-01-02\", \"client\": \"bare\", "
             "\"buyer_endpoint\": \"0088:5012345678900\", "
             "\"lines\": [{\"description\": \"Shelves\", \"qty\": 3, \"price\": \"35\", \"vat_rate\": \"20\"}]}\n");
  run_result r = run_tool({"batch", "--home", home(), "--einvoice", "peppol", jsonl});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, jsonl +
                       ":1: invoice not issued: e-invoice peppol: the buyer has no electronic address: give "
                       "--buyer-endpoint SCHEME:ID or set the client's with 'qalo-invoice client set bare peppol "
                       "SCHEME:ID'\n" +
                       jsonl + ": issued 1, failed 1\n");
  EXPECT_EQ(r.out, "16672\t" + outbox("invoice__16672_2027-01-02.pdf") + "\n");
  EXPECT_EQ(lines_of(ledger()).size(), 2u) << ledger();
  EXPECT_NE(ledger().find("buyer_endpoint=0088:5012345678900"), std::string::npos);
}

// A client's address changed after its invoice changes nothing of it: the
// ledger keeps the address it was issued with.
TEST_F(PeppolRefusals, AnInvoiceRendersAgainAsIssuedAfterItsClientChanges) {
  ASSERT_EQ(run_tool({"client", "--home", home(), "set", "bare", "peppol", "0088:5012345678900"}).status, 0);
  run_result issued = run_tool(peppol_issue(
      {"--client", "bare", "--item", "Design", "--qty", "1", "--price", "100", "--vat-rate", "20"}));
  ASSERT_EQ(issued.status, 0) << issued.err;
  const std::string number = number_of(issued);
  const std::string pdf = issued.out.substr(issued.out.find('\t') + 1, issued.out.size() - issued.out.find('\t') - 2);
  const std::string xml = pdf.substr(0, pdf.size() - 4) + ".xml";
  const std::string made = read_file(xml).value_or("<missing>");
  EXPECT_NE(made.find("<cbc:EndpointID schemeID=\"0088\">5012345678900</cbc:EndpointID>"), std::string::npos) << made;
  EXPECT_NE(made.find("<cbc:EndpointID schemeID=\"9932\">GB123456789</cbc:EndpointID>"), std::string::npos) << made;

  ASSERT_EQ(run_tool({"client", "--home", home(), "set", "bare", "peppol", "9932:GB999888777"}).status, 0);
  ASSERT_EQ(std::remove(xml.c_str()), 0);
  ASSERT_EQ(std::remove(pdf.c_str()), 0);
  run_result rendered = run_tool({"render", "--home", home(), number});
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  EXPECT_EQ(read_file(xml).value_or("<missing>"), made);
  EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0);
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
