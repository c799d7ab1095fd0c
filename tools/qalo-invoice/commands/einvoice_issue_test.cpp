// The e-invoice of issued invoices, through the built tool: the XML beside
// the PDF, the CII inside it, the refusals before a number is given out,
// and its making again by check --repair.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "einvoice/pdf_attachment.h"
#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// A home with a seller profile, and an issue command whose VAT is 20% of
// its subtotal.
class Einvoice : public invoice_home {
 protected:
  // The base class goes first, because the home has to exist before its profile can be written
  // over.
  void SetUp() override {
    invoice_home::SetUp();
    write_profile("");
  }
  // The home as init left it, with the profile (and `more` lines in it).
  void fresh(const std::string& more = "") {
    // With the counter at 0 the next invoice is 16671, the number that file() has in its name.
    // Without this, the second case of a loop would get 16672 and the checks would look at the
    // wrong files.
    write_file(invoice_dir() + "/lastiid", "0");
    write_file(invoice_dir() + "/ledger", "");
    // Files left by an earlier case would satisfy the checks of the next one. The result of remove
    // is ignored, since a case need not have made all three.
    for (const char* extension : {".xml", ".pdf", ".svg"}) std::remove(file(extension).c_str());
    write_profile(more);
  }
  // The extra text is put straight after the profile, so each line in it must bring its own line
  // end.
  void write_profile(const std::string& more) { write_file(invoice_dir() + "/profile", einvoice_profile_text + more); }

  std::vector<std::string> issue(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"issue",        "--home",     home(),         "--issue-date", "2026-12-18",
                                     "--due-date",   "2027-01-17", "--client-ref", "Smith & Sons", "--concept",
                                     "Boiler repair", "--subtotal", "1234.50",     "--vat",        "246.90",
                                     "--addr",       "4 Mill Lane", "--addr",      "York",         "--tag",
                                     "smith"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::string file(const char* extension) const { return outbox(std::string("invoice_smith_16671_2027-01-17") + extension); }
  std::string root_of(const std::string& xml) const {
    std::size_t start = xml.find("?>");
    std::size_t open = xml.find('<', start == std::string::npos ? 0 : start + 2);
    std::size_t end = xml.find_first_of(" >", open);
    return open == std::string::npos ? "" : xml.substr(open + 1, end - open - 1);
  }
  std::string ledger_tail() const {
    std::vector<std::string> lines = lines_of(ledger());
    if (lines.empty()) return "";
    std::string line = without_snapshot_tags(without_check_words(lines.back()));
    std::size_t at = line.find(" addr1=");
    return at == std::string::npos ? line : line.substr(at + 1);
  }
};

// The option chooses only the file beside the PDF. The PDF holds the CII in each case, so the UBL
// case has two different documents to check.
TEST_F(Einvoice, IssueWritesTheXmlBesideThePdfAndTheCiiInsideIt) {
  struct syntax_case {
    std::vector<std::string> options;
    const char* root;
    const char* country;
    const char* tags;
  };
  // The first two cases expect the same result, which makes CII the default. The third gives the
  // country in lower case and expects it in capitals, in the ledger as well as in the XML.
  const syntax_case cases[] = {
      {{}, "rsm:CrossIndustryInvoice", "GB", "addr1=4%20Mill%20Lane addr2=York buyer_country=GB einvoice=cii einvoice_form=2 out=pdf tag=smith vat_rate=20"},
      {{"--einvoice", "cii"}, "rsm:CrossIndustryInvoice", "GB",
       "addr1=4%20Mill%20Lane addr2=York buyer_country=GB einvoice=cii einvoice_form=2 out=pdf tag=smith vat_rate=20"},
      {{"--einvoice", "ubl", "--buyer-country", "ie"}, "Invoice", "IE",
       "addr1=4%20Mill%20Lane addr2=York buyer_country=IE einvoice=ubl einvoice_form=2 out=pdf tag=smith vat_rate=20"},
  };
  for (const syntax_case& c : cases) {
    SCOPED_TRACE(c.root);
    // Puts the counter back, so each case issues 16671 again and file() fits.
    fresh();
    run_result r = run_tool(issue(c.options));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "16671\t" + file(".pdf") + "\n");
    std::string xml = read_file(file(".xml")).value_or("");
    EXPECT_EQ(root_of(xml), c.root);
    // The ampersand of the client's name has to arrive escaped, and 1481.40 is 1234.50 plus
    // 246.90, a sum that the command line does not contain.
    for (const char* held : {"16671", "Smith &amp; Sons", "Boiler repair", "1234.50", "246.90", "1481.40",
                             "GB29NWBK60161331926819", "Bramble Design Ltd"}) {
      EXPECT_NE(xml.find(held), std::string::npos) << held;
    }
    EXPECT_EQ(ledger_tail(), c.tags);
    einvoice::attachment inside = einvoice::read_attachment(file(".pdf"), "factur-x.xml");
    // An empty error means the attachment was found and read. The checks below are of no use
    // without it, so the test stops here.
    ASSERT_EQ(inside.error, "");
    EXPECT_EQ(root_of(inside.content), "rsm:CrossIndustryInvoice");
    EXPECT_EQ(inside.af_relationship, "Alternative");
    EXPECT_TRUE(inside.listed_in_af);
    // When CII is chosen, the file beside the PDF and the one inside it must be the same bytes.
    if (std::string(c.root) == "rsm:CrossIndustryInvoice") {
      EXPECT_EQ(inside.content, xml);
    }
    // The buyer's country, after the seller's.
    std::string country = std::string("<ram:CountryID>") + c.country + "</ram:CountryID>";
    // The search begins at the buyer's element because the seller's country stands earlier in the
    // document and would satisfy the GB cases. If there is no buyer element the inner find gives
    // npos, and the outer one then finds nothing either.
    EXPECT_NE(inside.content.find(country, inside.content.find("<ram:BuyerTradeParty>")), std::string::npos);
  }
}

// The printed path is that of the SVG here, since no PDF is made, and the XML is then the only
// place the e-invoice exists.
TEST_F(Einvoice, SvgOnlyWritesTheXmlWithoutAPdf) {
  run_result r = run_tool(issue({"--svg-only"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16671\t" + file(".svg") + "\n");
  EXPECT_FALSE(exists(file(".pdf")));
  EXPECT_EQ(root_of(read_file(file(".xml")).value_or("")), "rsm:CrossIndustryInvoice");
}

TEST_F(Einvoice, NoneMakesNoEinvoiceAndLeavesDatesFree) {
  struct off_case {
    const char* name;
    std::string profile_more;
    std::vector<std::string> options;
  };
  // The e-invoice can be turned off by the option or by the profile, and the option also overrides
  // a profile that asks for one.
  const off_case cases[] = {
      {"--einvoice none", "", {"--einvoice", "none"}},
      {"profile says none", "einvoice_syntax = none\n", {}},
      {"--einvoice none over the profile's ubl", "einvoice_syntax = ubl\n", {"--einvoice", "none"}},
  };
  for (const off_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(c.profile_more);
    // A free-text issue date proves that the calendar rule belongs to the e-invoice and is not
    // applied without one. The due date stays as it was, so file() still gives the right names.
    std::vector<std::string> args = with_value(issue(c.options), "--issue-date", "18 Dec 2026");
    run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(exists(file(".xml")));
    EXPECT_NE(einvoice::read_attachment(file(".pdf"), "factur-x.xml").error, "");
    // The tags buyer_country, einvoice and einvoice_form are absent, which records that this
    // invoice has no e-invoice to make again.
    EXPECT_EQ(ledger_tail(), "addr1=4%20Mill%20Lane addr2=York out=pdf tag=smith vat_rate=20");
  }
}

TEST_F(Einvoice, RefusesWhatTheEinvoiceCannotCarryBeforeANumber) {
  struct refusal_case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each case spoils one thing in a command that is otherwise accepted. 2026 is not a leap year,
  // so 29 February does not exist. 246.91 is one penny above 20% of 1234.50 and matches no exact
  // rate. The two nested calls of without take out both address lines.
  const std::vector<refusal_case> cases = {
      {with_value(issue(), "--issue-date", "2026-02-29"),
       "qalo-invoice: issue date \"2026-02-29\" is not a calendar date YYYY-MM-DD\n"},
      {with_value(issue(), "--due-date", "17/01/2027"),
       "qalo-invoice: due date \"17/01/2027\" is not a calendar date YYYY-MM-DD\n"},
      {with_value(issue(), "--due-date", "2026-12-17"),
       "qalo-invoice: due date 2026-12-17 is before the issue date 2026-12-18\n"},
      {with_value(issue(), "--vat", "246.91"),
       "qalo-invoice: VAT: 246.91 is not an exact VAT rate of the subtotal 1234.50; an e-invoice needs the rate: give "
       "it instead of the VAT (--vat-rate, or the vat_rate column)\n"},
      {without(without(issue(), "--addr"), "--addr"), "qalo-invoice: buyer address: has 0 lines, not 1 to 3\n"},
      {issue({"--buyer-country", "XX"}),
       "qalo-invoice: --buyer-country: 'XX' is not an ISO 3166-1 alpha-2 country code\n"},
      {issue({"--einvoice", "pdf"}), "qalo-invoice: --einvoice: 'pdf' is not cii, ubl, peppol or none\n"},
  };
  // The home is not set up again between cases, as a refusal must leave nothing behind. The
  // counter, the ledger and the outbox are checked once, after all of them.
  for (const refusal_case& c : cases) {
    run_result r = run_tool(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, std::string(c.message) + "Try 'qalo-invoice issue --help'.\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(counter(), "0");
  EXPECT_EQ(ledger(), "");
  EXPECT_FALSE(exists(file(".pdf")));
}

// Once the number is given out and the ledger written, a failure can no longer be a refusal: the
// tool exits with 1 instead of 2, prints no path, and tells the user that the invoice stands.
TEST_F(Einvoice, AnEinvoiceThatCannotBeWrittenFailsTheIssuedInvoice) {
  // The outbox has to be made by hand, because no invoice has been issued in this home and the
  // directory that blocks the XML needs its parent.
  ASSERT_EQ(::mkdir((invoice_dir() + "/outbox").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(file(".xml").c_str(), 0755), 0);  // a directory where the XML goes
  run_result r = run_tool(issue());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const std::string said =
      "qalo-invoice: invoice 16671 is issued and in the ledger, but its e-invoice was not made: " + file(".xml") + ": ";
  // Only the beginning is compared. What follows the path is the reason for the failure, which the
  // test leaves open.
  EXPECT_EQ(r.err.substr(0, said.size()), said);
  // The number stays used, so the next invoice will not get it again.
  EXPECT_EQ(counter(), "1");
}

// Four rows pair a good one with a bad one twice. The bad rows take no number: the third invoice
// gets 16672, right after the first, although the row between them failed.
TEST_F(Einvoice, BatchTakesTheBuyersCountryFromItsColumnAndFailsBadDatesByLine) {
  std::string batch = home() + "/december.tsv";
  write_file(batch,
             "client_ref\tissue_date\tdue_date\tconcept\tsubtotal\ttotal_vat\tcli_addr1\tbuyer_country\tfile_tag\n"
             "Jones\t2026-12-19\t2027-01-18\tParts\t100\t20\t1 Road\tfr\ta\n"
             "Brown\t2026-12-19\t2026-13-01\tParts\t100\t20\t2 Road\t\tb\n"
             "Green\t2026-12-19\t2027-01-18\tParts\t100\t5\t3 Road\t\tc\n"
             "White\t2026-12-19\t2027-01-18\tParts\t100\t5\t3 Road\tZZ\td\n");
  run_result r = run_tool({"batch", "--home", home(), "--einvoice", "ubl", batch});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice_a_16671_2027-01-18.pdf") + "\n16672\t" +
                       outbox("invoice_c_16672_2027-01-18.pdf") + "\n");
  EXPECT_EQ(r.err, batch + ":3: invoice not issued: due date \"2026-13-01\" is not a calendar date YYYY-MM-DD\n" +
                       batch + ":5: buyer_country: 'ZZ' is not an ISO 3166-1 alpha-2 country code\n" + batch +
                       ": issued 2, failed 2\n");
  // The cell says fr in small letters and the XML has to say FR.
  std::string first = read_file(outbox("invoice_a_16671_2027-01-18.xml")).value_or("");
  EXPECT_EQ(root_of(first), "Invoice");
  EXPECT_NE(first.find("<cbc:IdentificationCode>FR</cbc:IdentificationCode>"), std::string::npos);
  // Green leaves the country empty, and its VAT of 5 on 100 must come out as a rate of 5 percent.
  std::string second = read_file(outbox("invoice_c_16672_2027-01-18.xml")).value_or("");
  EXPECT_NE(second.find("<cbc:IdentificationCode>GB</cbc:IdentificationCode>"), std::string::npos);
  EXPECT_NE(second.find("<cbc:Percent>5</cbc:Percent>"), std::string::npos);
}

// A repeated column stops the whole file at its header, even when both cells agree. No row is
// issued, so the counter does not move.
TEST_F(Einvoice, BatchRefusesTheCountryColumnTwice) {
  std::string batch = home() + "/twice.tsv";
  write_file(batch,
             "client_ref\tissue_date\tdue_date\tconcept\tsubtotal\ttotal_vat\tbuyer_country\tbuyer_country\n"
             "Jones\t2026-12-19\t2027-01-18\tParts\t100\t20\tFR\tFR\n");
  run_result r = run_tool({"batch", "--home", home(), batch});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, batch + ":1: column 'buyer_country' given twice\n");
  EXPECT_EQ(counter(), "0");
}

TEST_F(Einvoice, RepairWritesAMissingEinvoiceAndItsAttachmentAgain) {
  // UBL is chosen so that the XML and the attachment differ, and the repair has to make both and
  // not copy one into the other.
  ASSERT_EQ(run_tool(issue({"--einvoice", "ubl"})).status, 0);
  std::string ubl = read_file(file(".xml")).value_or("");
  std::string cii = einvoice::read_attachment(file(".pdf"), "factur-x.xml").content;
  // Without this, an attachment missing both before and after the repair would compare equal.
  ASSERT_NE(cii, "");
  std::remove(file(".xml").c_str());
  std::remove(file(".pdf").c_str());
  // Without --repair the command reports the missing file and exits with 1. The text is searched
  // and not compared whole, as the PDF is missing too.
  run_result check = run_tool({"check", "--home", home()});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("invoice 16671: " + file(".xml") + " is missing\n"), std::string::npos) << check.out;

  // Success means that nothing is left to repair. Both e-invoices must then match the copies taken
  // before the files were removed, byte for byte.
  run_result repair = run_tool({"check", "--repair", "--home", home()});
  EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
  EXPECT_EQ(read_file(file(".xml")).value_or(""), ubl);
  EXPECT_EQ(einvoice::read_attachment(file(".pdf"), "factur-x.xml").content, cii);
}

TEST_F(Einvoice, RenderWritesTheEinvoiceAndTheAttachmentAgain) {
  ASSERT_EQ(run_tool(issue({"--einvoice", "ubl"})).status, 0);
  const std::string ubl = read_file(file(".xml")).value_or("");
  const std::string cii = einvoice::read_attachment(file(".pdf"), "factur-x.xml").content;
  ASSERT_NE(cii, "");
  struct render_case {
    const char* name;
    std::vector<const char*> removed;
    std::vector<std::string> args;
  };
  // The second case removes only the XML and leaves the PDF in place. The entry still counts as
  // missing a file, its PDF path is printed as before, and the attachment must be unchanged.
  const render_case cases[] = {
      {"by number", {".xml", ".pdf"}, {"render", "--home", home(), "16671"}},
      {"--missing, the XML alone missing", {".xml"}, {"render", "--home", home(), "--missing"}},
  };
  for (const render_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* extension : c.removed) std::remove(file(extension).c_str());
    run_result r = run_tool(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "16671\t" + file(".pdf") + "\n");
    EXPECT_EQ(read_file(file(".xml")).value_or(""), ubl);
    EXPECT_EQ(einvoice::read_attachment(file(".pdf"), "factur-x.xml").content, cii);
  }
  // A profile that lost its bank account since changes nothing: the
  // invoice renders from the profile it was issued with.
  write_file(invoice_dir() + "/profile", std::string(einvoice_profile_text).substr(0, std::string(einvoice_profile_text).find("iban")));
  run_result r = run_tool({"render", "--home", home(), "16671"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The lost bank account is not even mentioned, as the present profile plays no part in this
  // invoice.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(file(".xml")).value_or(""), ubl);
  EXPECT_EQ(einvoice::read_attachment(file(".pdf"), "factur-x.xml").content, cii);
}

// An invoice issued before the e-invoice's present form (its ledger line
// without einvoice_form) is written again as it was first written: code 58
// to the IBAN and no payment reference, in both syntaxes; one issued now
// keeps code 30 and the reference.
TEST_F(Einvoice, AnInvoiceOfTheEarlierFormIsWrittenAgainAsItWas) {
  struct form_case {
    const char* syntax;
    const char* earlier_code;
    const char* code;
    const char* reference;
  };
  const form_case cases[] = {
      {"cii", "<ram:TypeCode>58</ram:TypeCode>", "<ram:TypeCode>30</ram:TypeCode>",
       "<ram:PaymentReference>16671</ram:PaymentReference>"},
      {"ubl", "<cbc:PaymentMeansCode>58</cbc:PaymentMeansCode>", "<cbc:PaymentMeansCode>30</cbc:PaymentMeansCode>",
       "<cbc:PaymentID>16671</cbc:PaymentID>"},
  };
  for (const form_case& c : cases) {
    SCOPED_TRACE(c.syntax);
    fresh();
    ASSERT_EQ(run_tool(issue({"--einvoice", c.syntax})).status, 0);
    const std::string now = read_file(file(".xml")).value_or("");
    EXPECT_NE(now.find(c.code), std::string::npos) << now;
    EXPECT_NE(now.find(c.reference), std::string::npos) << now;

    // The same line as an earlier version wrote it.
    std::string line = without_check_words(ledger());
    const std::string form = " einvoice_form=2";
    ASSERT_NE(line.find(form), std::string::npos) << line;
    line.erase(line.find(form), form.size());
    write_file(invoice_dir() + "/ledger", line);
    std::remove(file(".xml").c_str());
    std::remove(file(".pdf").c_str());
    run_result r = run_tool({"render", "--home", home(), "--missing"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string earlier = read_file(file(".xml")).value_or("");
    EXPECT_NE(earlier.find(c.earlier_code), std::string::npos) << earlier;
    EXPECT_EQ(earlier.find(c.reference), std::string::npos) << earlier;
    // Only those two differ.
    std::string expected = now;
    expected.replace(expected.find(c.code), std::string(c.code).size(), c.earlier_code);
    const std::size_t at = expected.find(c.reference);
    const std::size_t line_start = expected.rfind('\n', at);
    expected.erase(line_start, expected.find('\n', at) - line_start);
    EXPECT_EQ(earlier, expected);
    EXPECT_EQ(einvoice::read_attachment(file(".pdf"), "factur-x.xml").content.find("<ram:TypeCode>58</ram:TypeCode>") !=
                  std::string::npos,
              true);
  }
}

// A VAT of 0 comes back with the words "invalid total_vat" after "invoice not issued:", and batch
// passes them on with the line number in front.
TEST_F(Einvoice, BatchLetsTheLibraryNameItsOwnRefusal) {
  std::string batch = home() + "/zero.tsv";
  write_file(batch,
             "client_ref\tissue_date\tdue_date\tconcept\tsubtotal\ttotal_vat\tcli_addr1\n"
             "Brown\t2026-12-19\t2027-01-18\tParts\t100\t0\t2 Road\n");
  run_result r = run_tool({"batch", "--home", home(), batch});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, batch + ":2: invoice not issued: invalid total_vat\n" + batch + ": issued 0, failed 1\n");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
