#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/home/clients.h"
#include "qalo-invoice/input/fields.h"
#include "qalo-invoice/input/invoice_request.h"
#include "qalo-invoice/input/line_problem.h"

// An invoice issued for a client of the home's client file: the client's
// values stand in for those the invoice does not give itself. They are
// copied into the invoice, so that the client changed later changes no
// issued invoice.
namespace qalo::invoice_tool {

// The day `days` after `issue`, both YYYY-MM-DD. Fails, naming the issue
// date, when it is not a calendar date: "the issue date '18/12/2026' is
// not a calendar date YYYY-MM-DD, so payment_days cannot give the due
// date".
result<std::string> date_after_days(std::string_view issue, unsigned days);

// Lays the client's values into `values`: client_ref (its name) and the
// three address lines as one block (the client's lines, those it lacks
// empty), their sources "client 'KEY' name", "client 'KEY' addr1", ...
// With `over`, they replace what `values` holds (the environment's
// defaults), and a due date there is set aside when the client has
// payment_days; without, they fill only what is not given or given empty,
// the address lines only when none is given.
void lay_client_fields(const client_entry& client, field_set& values, bool over);

// The due date from the client's payment_days when `values` gives none (or
// an empty one) and the client has them: the issue date plus the days,
// sourced "client 'KEY' payment_days". "" or date_after_days()'s refusal;
// without an issue date nothing is set (its absence is told as such).
std::string lay_client_due_date(const client_entry& client, field_set& values);

// The details of an invoice of lines that the client gives, by their
// detail keys: town, postcode, buyer_ref, and its peppol as
// buyer_endpoint when read_electronic_address() reads it, those it has.
std::map<std::string, std::string> client_details(const client_entry& client);

// Why the client's peppol, kept form-checked only, is no electronic address
// a Peppol e-invoice takes: "e-invoice peppol: client 'KEY' peppol: REASON:
// set another with 'qalo-invoice client set KEY peppol SCHEME:ID'"; ""
// when it is one or is not given.
std::string client_endpoint_problem(const client_entry& client);

// For an invoice a reader gave (JSON, the rows of a table): when its
// "client" names a client of `book`, lays that client's values under the
// texts the invoice does not give, by invoice_keys() key: client_ref, the
// address lines (when it gives none), buyer_country, the due date from
// payment_days, and with `has_lines` the client's details. The "client"
// text stays, to be tagged. Problems, at key "client": a bad key or an
// unknown client (unknown_client()); at key "due_date":
// date_after_days()'s refusal.
std::vector<line_problem> lay_request_client(const client_book& book, bool has_lines, invoice_request& request);

}  // namespace qalo::invoice_tool
