#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/input/fields.h"
#include "qalo-invoice/input/invoice_request.h"
#include "qalo-invoice/issue/lines_invoice.h"
#include "qalo-invoice/page/invoice_view.h"

// An invoice to issue, as options or a reader (a JSON file, a line of JSON
// Lines, the rows of a table) gave it, checked whole before it is numbered.
namespace qalo::invoice_tool {

// What is numbered, however it was given: the record, its amounts, what
// its ledger line keeps beside the record, and for an invoice of lines, its
// page.
struct invoice_to_issue {
  qalo::bz::invoice record;
  invoice_amounts amounts;
  issued_invoice details;  // its record is not used
  std::optional<invoice_view> view;
  std::string buyer_country;
};

// Prices `lines` and fills `into` (fill_lines_invoice()); its page is made
// once, so that what would not fit is refused before numbering ("invoice
// N: its lines cannot be priced: ...", or what the pages refuse).
std::vector<std::string> lines_to_issue(const field_set& own, const std::map<std::string, std::string>& details,
                                        const std::vector<invoice_line>& lines, const problem_text& where,
                                        invoice_to_issue& into);

// The one-line form of old of an invoice a reader gave without lines, as
// the texts of its keys (concept, subtotal, and total_vat or vat_rate).
std::map<std::string, std::string> old_form_texts(const invoice_line& line);

// Fills `into` from `request`, the whole invoice (no default is taken
// beside it): with `has_lines` an invoice of lines (lines_to_issue()),
// else of the one-line form of old, whose texts are `old_form`, and which
// refuses the details ("is only for an invoice of lines"). Each problem is
// told by `where`, a field's as "WHERE: KEY: REASON" (KEY "must be given"
// when a required one is missing); with `place_all` those that name no key
// too (the pages' refusals), so that every problem says where it is.
// Without `read_well` (its reader refused some of it, and told why) only
// the fields missing and the buyer's country are checked, so that nothing
// is told twice; and of the fields missing, not those the reader told of
// (request.told) or checked (the old form's), nor any when the request
// names a client, whose values were not laid in.
std::vector<std::string> whole_invoice(const invoice_request& request, bool has_lines,
                                       const std::map<std::string, std::string>& old_form, const problem_text& where,
                                       bool place_all, bool read_well, invoice_to_issue& into);

}  // namespace qalo::invoice_tool
