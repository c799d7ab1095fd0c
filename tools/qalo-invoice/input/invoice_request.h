#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "qalo-invoice/input/invoice_lines.h"

// One invoice as a reader (JSON, JSON Lines, a table of rows) gives it:
// the invoice's own texts, unchecked, and its lines, read. Nothing is
// numbered or written.
namespace qalo::invoice_tool {

struct invoice_request {
  std::map<std::string, std::string> fields;  // by invoice_keys() key, as given
  std::vector<invoice_line> lines;
  // Keys of the invoice whose problem its reader has told (a value of the
  // wrong type, the key nearest to an unknown one): not missing, or not
  // known to be, so never told as such.
  std::set<std::string> told;

  bool operator==(const invoice_request& o) const {
    return fields == o.fields && lines == o.lines && told == o.told;
  }
};

// The keys of the invoice's own texts, checked later with the fields of
// today: issue_date, due_date, client_ref, cli_addr1, cli_addr2,
// cli_addr3, file_tag, buyer_country, tax_point, buyer_ref, order_ref,
// note, town, postcode, buyer_endpoint, and client (the key of a client of the home's
// client file, whose values stand in for those not given).
const std::vector<std::string>& invoice_keys();

// The keys of the one-line form of old, which stand in for lines:
// concept, subtotal, total_vat, vat_rate.
const std::vector<std::string>& old_form_keys();

// Builds an invoice from the texts a reader found: `invoice_texts` by key
// (invoice_keys() and old_form_keys() only; the reader refuses others),
// and the lines' texts when the invoice gives lines. With lines, every
// line is read with read_line() and an old-form key is refused
// (only_without_lines()). Without, the old form is read as today's fields
// are (concept by text_problem(), subtotal by parse_pence(), exactly one
// of total_vat by parse_pence() and vat_rate by parse_rate(); problems at
// line 0 naming the key) and becomes one_line(). Problems are added to
// `problems`.
invoice_request build_request(const std::map<std::string, std::string>& invoice_texts,
                              const std::optional<std::vector<line_texts>>& lines,
                              std::vector<line_problem>& problems);

}  // namespace qalo::invoice_tool
