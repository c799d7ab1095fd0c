// A table of invoices issued by the built tool, each e-invoice it writes and
// each CII taken back out of its PDF with a PDF reader's own tool, through
// the EN 16931 validation artifacts: one run per syntax for the whole table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

namespace fs = std::filesystem;

std::string artifacts_dir() {
  // A variable that is set but empty counts as unset and gives the built-in default.
  const char* dir = std::getenv("QALO_EN16931_DIR");
  return dir && *dir ? dir : QALO_EN16931_DEFAULT_DIR;
}

// A text of `characters` characters and at most `max_bytes` bytes made of
// what XML must escape, quotes and non-ASCII letters, after `seed`.
std::string hostile(const std::string& seed, std::size_t characters, std::size_t max_bytes) {
  static const std::vector<std::string> pieces = {"&", " ", "\"", "'", "<", ">", "ü", "Ł", "ó", "a", "Z", "é", "€"};
  // Counting bytes as characters here is right only for an ASCII `seed`, which the callers pass.
  std::string text = seed + " ";
  std::size_t count = text.size();
  // `count` holds characters while text.size() holds bytes; the two part as soon as a non-ASCII
  // piece is added.
  for (std::size_t i = 0; count < characters; ++i) {
    const std::string& piece = pieces[i % pieces.size()];
    // Plain letters once the next non-ASCII one would go over the bytes.
    std::string next = text.size() + piece.size() + (characters - count - 1) <= max_bytes ? piece : "x";
    // Each step leaves at least one byte for every character still to come. With seed "client" and
    // 200 characters in 200 bytes, the first "ü" comes at 13 characters: 13 + 2 + 186 is 201, so
    // "x" is added instead. With 800 bytes for 200 characters the limit is never reached.
    text += next;
    ++count;
  }
  return text;
}

// Each line ends in a newline, so payment lines can be appended directly.
const char* const plain_profile =
    "trading_name = Bramble Design\n"
    "legal_name = Bramble Design Ltd\n"
    "address_line1 = 12 High Street\n"
    "address_line2 = Leeds\n"
    "postcode = LS1 4AB\n"
    "vat_number = GB123456789\n";
// The IBAN contains the same sort code, 601613, and account number, 31926819, as the pair below,
// so both payment forms name one account.
const char* const iban_payment = "iban = GB29NWBK60161331926819\nbic = NWBKGB2L\n";
const char* const sort_code_payment = "sort_code = 60-16-13\naccount_number = 31926819\n";

// Every free text of the profile at 200 characters.
std::string hostile_profile(const std::string& payment) {
  std::string text;
  for (const char* key : {"trading_name", "legal_name", "address_line1", "address_line2", "address_line3",
                          "address_line4", "postcode", "company_number", "phone", "account_name", "payment_terms"}) {
    // The key doubles as the seed, so each value starts with the name of its own field.
    text += std::string(key) + " = " + hostile(key, 200, 800) + "\n";
  }
  return text + "vat_number = GB123456789\n" + payment;
}

// One row of the table. `name` becomes the file tag and also names the extracted XML in a
// directory shared by all rows, so it must be unique. `syntax` is "cii" or "ubl" and picks the
// validation run for the XML written beside the PDF.
struct invoice_case {
  const char* name;
  std::string profile;
  const char* syntax;
  const char* subtotal;
  const char* vat;
  std::string client;
  std::string concept;
  std::vector<std::string> addr;
};

std::vector<invoice_case> invoice_table() {
  const std::string plain_iban = std::string(plain_profile) + iban_payment + "account_name = Bramble Design Ltd\n";
  const std::string plain_sort = std::string(plain_profile) + sort_code_payment;
  // Client and address lines get as many bytes as characters, so they come out as pure ASCII; the
  // concept has room for its non-ASCII letters.
  const std::string client = hostile("client", 200, 200);
  const std::string concept = hostile("concept", 200, 2000);
  const std::vector<std::string> three = {hostile("a1", 200, 200), hostile("a2", 200, 200), hostile("a3", 200, 200)};
  return {
      {"rate20_penny_vat", plain_iban, "cii", "0.05", "0.01", "Hollin Foods plc", "Design", {"York"}},
      {"rate5_penny_vat", plain_sort, "ubl", "0.20", "0.01", "Hollin Foods plc", "Design", {"4 Mill Lane", "York"}},
      {"rate17_5", plain_iban, "cii", "0.40", "0.07", "Hollin Foods plc", "Design", {"Hollin House", "4 Mill Lane", "York"}},
      {"rate17_5_ubl", plain_sort, "ubl", "123.20", "21.56", "Hollin Foods plc", "Design", {"York"}},
      {"rate5_largest", plain_iban, "ubl", "9999999.80", "499999.99", "Hollin Foods plc", "Design", {"York"}},
      {"rate17_5_largest", plain_sort, "cii", "9999999.60", "1749999.93", "Hollin Foods plc", "Design", {"York"}},
      {"rate20_largest", plain_iban, "cii", "8333333.30", "1666666.66", "Hollin Foods plc", "Design", {"York"}},
      {"hostile_iban_cii", hostile_profile(iban_payment), "cii", "49.95", "9.99", client, concept, three},
      {"hostile_iban_ubl", hostile_profile(iban_payment), "ubl", "2500.40", "437.57", client, concept, three},
      {"hostile_sort_code_cii", hostile_profile(sort_code_payment), "cii", "0.80", "0.04", client, concept, three},
      {"hostile_sort_code_ubl", hostile_profile(sort_code_payment), "ubl", "100", "20", client, concept,
       {three[0], three[1]}},
      {"hostile_one_line", hostile_profile(sort_code_payment), "ubl", "100", "17.50", client, concept, {three[0]}},
  };
}

// Runs validate on `files`; fails on a non-zero status or any file not
// counted valid, and prints the warnings.
void validate(const std::string& script, const std::vector<std::string>& files, const char* syntax) {
  // An empty list would prove nothing, so it fails here before the script is run.
  ASSERT_FALSE(files.empty());
  std::vector<std::string> argv{script};
  argv.insert(argv.end(), files.begin(), files.end());
  run_result r = run_program(argv);
  std::istringstream lines(r.out);
  std::string line, last;
  // Warnings are only printed and do not fail the test. After the loop `last` holds the final line
  // of output, which must be the script's summary.
  while (std::getline(lines, line)) {
    if (line.find(": warning ") != std::string::npos) std::cout << syntax << " " << line << "\n";
    last = line;
  }
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The count is compared too, so a file the script passed over also fails: the present table
  // needs "18 valid, 0 invalid" for CII and "6 valid, 0 invalid" for UBL.
  EXPECT_EQ(last, std::to_string(files.size()) + " valid, 0 invalid") << r.out << r.err;
}

// Issues each row from a home of its own, collects the XML files by syntax, and validates them
// only after the loop, so the script starts twice rather than once per file.
TEST(En16931ThroughTheTool, EveryIssuedEinvoicePassesTheStandardsRules) {
  std::string dir = artifacts_dir();
  // A missing directory skips the test, but a directory without the script is a failure.
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no EN 16931 validation artifacts at " << dir << " (set QALO_EN16931_DIR)";
  std::string script = dir + "/validate";
  ASSERT_TRUE(fs::exists(script)) << script;

  temp_dir work;
  std::vector<std::string> cii_files, ubl_files;
  // The issued XML files lie inside these homes, so the homes are held until both validation runs
  // have read them.
  std::vector<std::unique_ptr<temp_dir>> homes;
  for (const invoice_case& c : invoice_table()) {
    SCOPED_TRACE(c.name);
    homes.push_back(std::make_unique<temp_dir>());
    const std::string home = homes.back()->path();
    ASSERT_EQ(run_tool({"init", home}).status, 0);
    // Written after init, so that the row's profile is the one the issue command reads.
    write_file(home + "/invoice/profile", c.profile);
    std::vector<std::string> args = {"issue",      "--home",    home,      "--issue-date", "2026-12-18",
                                     "--due-date", "2027-01-17", "--client-ref", c.client, "--concept",
                                     c.concept,    "--subtotal", c.subtotal, "--vat",      c.vat,
                                     "--einvoice", c.syntax,     "--tag",    c.name};
    // The option is repeated once per line, in the order of the row.
    for (const std::string& line : c.addr) args.insert(args.end(), {"--addr", line});
    run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string stem = home + "/invoice/outbox/invoice_" + c.name + "_16671_2027-01-17";
    // Each home issues a single invoice, so the same number is expected for every row.
    ASSERT_EQ(r.out, "16671\t" + stem + ".pdf\n");
    (std::string(c.syntax) == "ubl" ? ubl_files : cii_files).push_back(stem + ".xml");

    std::string extracted = work.path() + "/" + c.name + ".extracted.xml";
    run_result detached = run_program({"pdfdetach", "-savefile", "factur-x.xml", "-o", extracted, stem + ".pdf"});
    ASSERT_EQ(detached.status, 0) << detached.err;
    // What is taken out of the PDF is validated as CII whatever the row's syntax, so a UBL row
    // adds one file to each list.
    cii_files.push_back(extracted);
  }
  validate(script, cii_files, "CII");
  validate(script, ubl_files, "UBL");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
