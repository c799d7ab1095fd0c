// A table of invoices issued by the built tool, each e-invoice it writes and
// each CII taken back out of its PDF with a PDF reader's own tool, through
// the EN 16931 validation artifacts: one run per syntax for the whole table.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "einvoice/en16931_run.h"
#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// A text of `characters` characters and at most `max_bytes` bytes made of
// what XML must escape, quotes and non-ASCII letters, after `seed`.
std::string hostile(const std::string& seed, std::size_t characters, std::size_t max_bytes) {
  static const std::vector<std::string> pieces = {"&", " ", "\"", "'", "<", ">", "ü", "Ł", "ó", "a", "Z", "é", "€"};
  std::string text = seed + " ";
  std::size_t count = text.size();
  for (std::size_t i = 0; count < characters; ++i) {
    const std::string& piece = pieces[i % pieces.size()];
    // Plain letters once the next non-ASCII one would go over the bytes.
    std::string next = text.size() + piece.size() + (characters - count - 1) <= max_bytes ? piece : "x";
    text += next;
    ++count;
  }
  return text;
}

const char* const plain_profile =
    "trading_name = Bramble Design\n"
    "legal_name = Bramble Design Ltd\n"
    "address_line1 = 12 High Street\n"
    "address_line2 = Leeds\n"
    "postcode = LS1 4AB\n"
    "vat_number = GB123456789\n";
const char* const iban_payment = "iban = GB29NWBK60161331926819\nbic = NWBKGB2L\n";
const char* const sort_code_payment = "sort_code = 60-16-13\naccount_number = 31926819\n";

struct invoice_case {
  std::string name;
  std::string profile;
  const char* syntax;
  const char* subtotal;
  const char* vat;  // "rate R": --vat-rate R instead of --vat
  std::string client;
  std::string concept;
  std::vector<std::string> addr;
};

// Plain texts; the amounts and rates, the address lines and the payment.
std::vector<invoice_case> amounts_table() {
  const std::string plain_iban = std::string(plain_profile) + iban_payment + "account_name = Bramble Design Ltd\n";
  const std::string plain_sort = std::string(plain_profile) + sort_code_payment;
  const char* const client = "Hollin Foods plc";
  const char* const concept = "Design";
  return {
      {"rate20_penny_vat", plain_iban, "cii", "0.05", "0.01", client, concept, {"York"}},
      {"rate5_penny_vat", plain_sort, "ubl", "0.20", "0.01", client, concept, {"4 Mill Lane", "York"}},
      {"rate17_5", plain_iban, "cii", "0.40", "0.07", client, concept, {"Hollin House", "4 Mill Lane", "York"}},
      {"rate17_5_ubl", plain_sort, "ubl", "123.20", "21.56", client, concept, {"Hollin House", "4 Mill Lane", "York"}},
      {"rate5_largest", plain_iban, "ubl", "9999999.80", "499999.99", client, concept, {"York"}},
      {"rate17_5_largest", plain_sort, "cii", "9999999.60", "1749999.93", client, concept, {"4 Mill Lane", "York"}},
      {"rate20_largest", plain_iban, "cii", "8333333.30", "1666666.66", client, concept, {"York"}},
      // VAT from the rate, rounded to the penny.
      {"rate17_5_rounded_largest", plain_iban, "cii", "9999999.99", "rate 17.5", client, concept, {"York"}},
      {"rate20_rounded_largest_ubl", plain_sort, "ubl", "9999999.99", "rate 20", client, concept, {"York"}},
      {"rate5_rounded_pennies", plain_iban, "ubl", "0.10", "rate 5", client, concept, {"York"}},
      {"rate17_5_rounded_pennies", plain_sort, "cii", "0.03", "rate 17.5", client, concept, {"York"}},
      {"rate20_rounded_odd", plain_iban, "cii", "10.13", "rate 20", client, concept, {"York"}},
  };
}

// A field that gets a hostile text of its own: a profile key or an issue
// field, and how many characters of it the text-fit rules accept beside
// the block's other usual lines (200, the most any field holds, but for
// the trading name's three large lines).
struct hostile_field {
  const char* key;
  bool in_profile;
  std::size_t characters;
};

// One invoice per text field, that field hostile and the others plain;
// syntax, payment and VAT given as an amount or a rate vary from one to
// the next.
std::vector<invoice_case> hostile_table() {
  const hostile_field fields[] = {
      {"trading_name", true, 140},    {"legal_name", true, 200},     {"address_line1", true, 200},
      {"address_line2", true, 200},   {"address_line3", true, 200},  {"address_line4", true, 200},
      {"postcode", true, 200},        {"company_number", true, 200}, {"phone", true, 200},
      {"account_name", true, 200},    {"payment_terms", true, 200},  {"client_ref", false, 200},
      {"cli_addr1", false, 200},      {"cli_addr2", false, 200},     {"cli_addr3", false, 200},
      {"concept", false, 200},
  };
  std::vector<invoice_case> table;
  std::size_t n = 0;
  for (const hostile_field& f : fields) {
    std::map<std::string, std::string> values = {
        {"trading_name", "Bramble Design"}, {"legal_name", "Bramble Design Ltd"},
        {"address_line1", "Unit 3"},        {"address_line2", "Canal Wharf"},
        {"address_line3", "Holbeck"},       {"address_line4", "Leeds"},
        {"postcode", "LS11 5PS"},           {"account_name", "Bramble Design Ltd"},
        {"payment_terms", "30 days net, by <due date>"},
        {"client_ref", "Hollin Foods plc"}, {"cli_addr1", "Hollin House"},
        {"cli_addr2", "4 Mill Lane"},       {"cli_addr3", "York"},
        {"concept", "Design"}};
    // Client fields are limited to 200 bytes, the description to 2000.
    const std::string key = f.key;
    std::size_t bytes = f.in_profile ? 800 : key == "concept" ? 2000 : 200;
    values[key] = hostile(key, f.characters, bytes);
    std::string profile = "vat_number = GB123456789\n";
    for (const char* k : {"trading_name", "legal_name", "address_line1", "address_line2", "address_line3",
                          "address_line4", "postcode", "account_name", "payment_terms"}) {
      profile += std::string(k) + " = " + values[k] + "\n";
    }
    if (key == "company_number" || key == "phone") profile += key + " = " + values[key] + "\n";
    profile += n % 2 == 0 ? iban_payment : sort_code_payment;
    table.push_back({"hostile_" + key, profile, n % 3 == 0 ? "ubl" : "cii", "2500.40",
                     n % 2 == 0 ? "437.57" : "rate 17.5", values["client_ref"], values["concept"],
                     {values["cli_addr1"], values["cli_addr2"], values["cli_addr3"]}});
    ++n;
  }
  return table;
}

// The suite keeps its name under the shared fixture.
class En16931ThroughTheTool : public en16931_run {};

TEST_F(En16931ThroughTheTool, EveryIssuedEinvoicePassesTheStandardsRules) {
  temp_dir work;
  std::vector<std::string> cii_files, ubl_files;
  std::vector<std::unique_ptr<temp_dir>> homes;
  std::vector<invoice_case> table = amounts_table();
  for (invoice_case& c : hostile_table()) table.push_back(std::move(c));
  for (const invoice_case& c : table) {
    SCOPED_TRACE(c.name);
    homes.push_back(std::make_unique<temp_dir>());
    const std::string home = homes.back()->path();
    ASSERT_EQ(run_tool({"init", home}).status, 0);
    write_file(home + "/invoice/profile", c.profile);
    std::vector<std::string> args = {"issue",      "--home",    home,      "--issue-date", "2026-12-18",
                                     "--due-date", "2027-01-17", "--client-ref", c.client, "--concept",
                                     c.concept,    "--subtotal", c.subtotal, "--einvoice", c.syntax,
                                     "--tag",      c.name};
    const std::string vat = c.vat;
    if (vat.rfind("rate ", 0) == 0) {
      args.insert(args.end(), {"--vat-rate", vat.substr(5)});
    } else {
      args.insert(args.end(), {"--vat", vat});
    }
    for (const std::string& line : c.addr) args.insert(args.end(), {"--addr", line});
    run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string stem = home + "/invoice/outbox/invoice_" + c.name + "_16671_2027-01-17";
    ASSERT_EQ(r.out, "16671\t" + stem + ".pdf\n");
    (std::string(c.syntax) == "ubl" ? ubl_files : cii_files).push_back(stem + ".xml");

    std::string extracted = work.path() + "/" + c.name + ".extracted.xml";
    run_result detached = run_program({"pdfdetach", "-savefile", "factur-x.xml", "-o", extracted, stem + ".pdf"});
    ASSERT_EQ(detached.status, 0) << detached.err;
    cii_files.push_back(extracted);
  }
  expect_all_valid(cii_files, ubl_files);
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
