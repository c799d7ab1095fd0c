/*
 * Works out the two electronic addresses a Peppol document needs, and words the refusals when
 * something is missing. seller_endpoint() answers with a result, the other two functions with a
 * text that is empty on success. add_peppol_parties() takes the seller's address from
 * seller_endpoint() and the buyer's from the entry, and writes both into the document.
 * peppol_invoice_problem() reads the entry alone and changes nothing.
 */
#include "qalo-invoice/issue/peppol_parties.h"

#include "qalo-invoice/base/address_schemes.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/input/electronic_address.h"

namespace qalo::invoice_tool {
namespace {

constexpr const char* prefix = "e-invoice peppol: ";

// Quotes included: profile_set("peppol_id", "ID") gives 'qalo-invoice profile set peppol_id ID'.
std::string profile_set(const char* key, const char* value) {
  return std::string("'qalo-invoice profile set ") + key + " " + value + "'";
}

}  // namespace

result<electronic_address> seller_endpoint(const seller_profile& profile) {
  const std::string& scheme = profile.peppol_scheme;
  const std::string& id = profile.peppol_id;
  // The VAT number is used only when both keys are empty. With one key set, the tests below refuse
  // the profile even if it has a VAT number.
  if (scheme.empty() && id.empty()) {
    if (profile.vat_number.empty()) {
      return failed{std::string(prefix) +
                    "the seller has no electronic address, nor a VAT number to take as one: set it with " +
                    profile_set("peppol_id", "ID") + " and " + profile_set("peppol_scheme", "SCHEME")};
    }
    return uk_vat_address(profile.vat_number);
  }
  if (id.empty()) {
    return failed{std::string(prefix) + "the seller profile has peppol_scheme " + scheme +
                  " but no peppol_id: set it with " + profile_set("peppol_id", "ID")};
  }
  if (scheme.empty()) {
    return failed{std::string(prefix) + "the seller profile has peppol_id " + id +
                  " but no peppol_scheme: set it with " + profile_set("peppol_scheme", "SCHEME")};
  }
  // Only scheme 0088 has its id's form tested here; under another scheme an id that is not empty
  // passes as it stands.
  if (scheme == gln_scheme && !is_gln(id)) {
    return failed{std::string(prefix) + "the seller profile's peppol_id " + id +
                  " is not a GLN (13 digits, the last their check digit), as scheme 0088 needs: set it with " +
                  profile_set("peppol_id", "ID")};
  }
  return electronic_address{scheme, id};
}

std::string peppol_invoice_problem(const issued_invoice& entry) {
  if (entry.lines.empty()) {
    return std::string(prefix) +
           "an invoice of one amount carries no buyer or order reference, which Peppol needs: give it as an "
           "invoice of lines (--item, or lines in JSON or a table) with --buyer-ref R or --order-ref R";
  }
  if (entry.buyer_endpoint.empty()) {
    // An entry that names no client gets the word KEY, so the command in the refusal still shows
    // where the client's key goes.
    const std::string key = !entry.client.empty() ? entry.client : "KEY";
    return std::string(prefix) +
           "the buyer has no electronic address: give --buyer-endpoint SCHEME:ID or set the client's with "
           "'qalo-invoice client set " +
           key + " peppol SCHEME:ID'";
  }
  // One of the two is enough: an entry with just an order reference passes.
  if (entry.buyer_ref.empty() && entry.order_ref.empty()) {
    return std::string(prefix) +
           "the invoice has neither a buyer reference nor an order reference, and Peppol needs one: give "
           "--buyer-ref R or --order-ref R";
  }
  return "";
}

std::string add_peppol_parties(einvoice::document& doc, const issued_invoice& entry, const seller_profile& profile) {
  result<electronic_address> seller = seller_endpoint(profile);
  if (!seller.ok()) return seller.error();
  // Set before the buyer's address is looked at, so after a refusal about the buyer `doc` already
  // holds the seller's.
  doc.seller.endpoint = seller.value();
  const std::string& buyer = entry.buyer_endpoint;
  if (buyer.empty()) return "buyer electronic address: a Peppol document needs one, and there is none";
  result<electronic_address> read = read_electronic_address(buyer);
  if (!read.ok()) return "buyer electronic address: " + read.error();
  doc.buyer.endpoint = read.value();
  return "";
}

}  // namespace qalo::invoice_tool
