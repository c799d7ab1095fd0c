#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qalo::invoice_tool {

// io/result.h's, declared only, so that this header, which many include,
// adds nothing to their include chains.
template <class T>
class result;

// Who issues the invoices of an invoice home and how they are paid: the
// file `profile` in the invoice home, one `key = value` per line. The keys
// are the member names below. Every value is one line of plain text (see
// check_plain_text()); values with a form are kept normalised (see
// set_profile_value()). An empty value means "not given".
struct seller_profile {
  std::string trading_name;
  std::string legal_name;  // only when it differs from the trading name
  std::string address_line1;
  std::string address_line2;
  std::string address_line3;
  std::string address_line4;
  std::string postcode;
  std::string country = "GB";  // ISO 3166-1 alpha-2
  std::string vat_number;      // "GB123456789"
  std::string company_number;
  std::string email;
  std::string phone;
  // Payment.
  std::string account_name;
  std::string bank_name;
  std::string sort_code;       // "12-34-56"
  std::string account_number;  // eight digits
  std::string iban;            // electronic form, no blanks
  std::string bic;
  // Days after the issue date that give the due date when neither the
  // invoice nor its client gives one: 0 to 365; empty: none.
  std::string payment_days;
  // How the page prints its dates: "iso", "uk" or "long" (profile_dates.h).
  std::string date_format = "iso";
  // "<due date>" in it stands for the invoice's due date.
  std::string payment_terms = "Payment due by <due date>";
  // Electronic invoice written beside the PDF: "cii", "ubl", "peppol" or "none".
  std::string einvoice_syntax = "cii";
  // The seller's electronic address (BT-34), which a Peppol e-invoice
  // needs: a scheme of the Peppol list ("0088" a GLN, "9932" a UK VAT
  // number) and the id under it. Both empty: 9932 and the VAT number.
  std::string peppol_scheme;
  std::string peppol_id;
  // Country assumed for a client whose country is not given.
  std::string buyer_country = "GB";
  // The accounts of the books 'qalo-invoice export' writes: what clients
  // owe (one sub-account per client), sales, the VAT owed to HMRC, and the
  // bank account payments go into.
  std::string books_receivable = "Assets:Receivable";
  std::string books_sales = "Income:Sales";
  std::string books_vat = "Liabilities:VAT";
  std::string books_bank = "Assets:Bank";
};


// The keys in file order.
const std::vector<std::string_view>& profile_keys();

// The values `key` takes, blank-separated, when they are a fixed few
// (einvoice_syntax: "cii ubl none"); "" for the keys of any value.
std::string_view profile_key_choices(std::string_view key);

// Sets the value of `key`, after checking it: "" on success, otherwise a
// one-line reason starting with the key, e.g. "sort_code: '12345' is not a
// sort code of 6 digits" or "colour: unknown key". Leading and trailing
// blanks are not part of the value. country, buyer_country and
// einvoice_syntax must not be empty; the others may be (not given).
std::string set_profile_value(seller_profile& profile, std::string_view key, std::string_view value);

// The value of `key`; empty for an unknown key.
std::string profile_value(const seller_profile& profile, std::string_view key);

// Reads a profile file's text; a UTF-8 byte-order mark at its start is
// dropped. Lines are `key = value`, blank lines and
// lines whose first non-blank is '#' are ignored, a key missing from the
// file keeps its default. On a refused line returns
// "<file_name>:<line>: <reason>": an unknown key, a key given twice, a line
// without '=', or a value that set_profile_value() refuses.
std::string parse_profile(std::string_view text, const std::string& file_name, seller_profile& profile);

// The file text of `profile`: a heading, then every key in file order with
// a comment saying what it holds. parse_profile() reads it back unchanged.
std::string format_profile(const seller_profile& profile);

// What the profile lacks before an invoice can be issued, one line each:
// the trading name, an address line, the VAT number; each line names the
// command that sets it, e.g. "the seller profile has no VAT number: set it
// with 'qalo-invoice profile set vat_number VALUE'".
std::vector<std::string> missing_to_issue(const seller_profile& profile);

// The profile of the file at `path`, read over the default one. Fails with
// the file's error, or parse_profile()'s.
result<seller_profile> read_profile(const std::string& path);

// The profile of a home (its HOME/invoice/profile, `path`): as
// read_profile(), but a home without a profile file (set up before the tool
// kept one) has the default profile. A home whose directory is missing has
// none: that fails with the directory's error (missing_beside_directory()).
result<seller_profile> load_home_profile(const std::string& path);

// Writes format_profile() to `path` whole, never half-written (see
// replace_file()). "" or the file error.
std::string write_profile(const std::string& path, const seller_profile& profile);

}  // namespace qalo::invoice_tool
