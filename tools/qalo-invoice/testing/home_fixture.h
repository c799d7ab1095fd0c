#pragma once
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace qalo::invoice_tool::testing {

// A seller profile complete enough for e-invoices: names, address, VAT
// number and an IBAN.
inline const char* const einvoice_profile_text =
    "trading_name = Bramble Design\n"
    "legal_name = Bramble Design Ltd\n"
    "address_line1 = 12 High Street\n"
    "address_line2 = Leeds\n"
    "postcode = LS1 4AB\n"
    "vat_number = GB123456789\n"
    "iban = GB29NWBK60161331926819\n";

// A temporary directory set up as an invoice home by the tool's own init,
// with a seller profile to issue from.
class invoice_home : public ::testing::Test {
 protected:
  void SetUp() override {
    run_result r = run_tool(init_args(home()));
    ASSERT_EQ(r.status, 0) << r.err;
  }

  const std::string& home() const { return dir_.path(); }
  std::string invoice_dir() const { return home() + "/invoice"; }
  std::string counter() const { return read_file(invoice_dir() + "/lastiid").value_or("<missing>"); }
  std::string ledger() const { return read_file(invoice_dir() + "/ledger").value_or("<missing>"); }
  std::string outbox(const std::string& name) const { return invoice_dir() + "/outbox/" + name; }

  // A complete issue command line for this home: an ampersand in the
  // client's name, and amounts that six digits would not keep.
  std::vector<std::string> sample_issue() const {
    return {"issue",        "--home",       home(),     "--issue-date", "2026-12-18",
            "--due-date",   "2027-01-17",   "--client-ref", "Smith & Sons", "--concept",
            "Boiler repair", "--subtotal", "1234.56",  "--vat",        "0.1"};
  }

 private:
  temp_dir dir_;
};

// `args` with the value after `option` replaced by `value`.
inline std::vector<std::string> with_value(std::vector<std::string> args, const std::string& option,
                                           const std::string& value) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == option) args[i + 1] = value;
  }
  return args;
}

// `args` without `option` and its value.
inline std::vector<std::string> without(std::vector<std::string> args, const std::string& option) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == option) args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
  }
  return args;
}

// The lines of a text, each without its line end.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The cells of a row of list's tsv.
inline std::vector<std::string> tab_cells(const std::string& row) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (std::size_t end; (end = row.find('\t', start)) != std::string::npos; start = end + 1) {
    cells.push_back(row.substr(start, end - start));
  }
  cells.push_back(row.substr(start));
  return cells;
}

// A ledger line without its words profile=H and template=H, which name the
// snapshots of what the invoice was issued with (checked by tests of their
// own).
inline std::string without_snapshot_tags(std::string line) {
  for (const char* key : {" profile=", " template="}) {
    std::size_t at = line.find(key);
    if (at != std::string::npos) line.erase(at, line.find(' ', at + 1) - at);
  }
  return line;
}

// A text of ledger or payments lines without the check word that ends each
// line the tool writes (" %#" and 8 hex digits): for tests of what the word
// does not cover, and for a line a test edits to stand for one that an older
// version wrote, which has none.
inline std::string without_check_words(const std::string& text) {
  static const std::regex check_word(" %#[0-9a-f]{8}(?=\n|$)");
  return std::regex_replace(text, check_word, "");
}

}  // namespace qalo::invoice_tool::testing
