#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/input/fields.h"
#include "qalo-invoice/input/line_totals.h"
#include "qalo-invoice/page/invoice_view.h"

// An invoice of lines: checked and priced before it is numbered, and shown
// again from its ledger entry.
namespace qalo::invoice_tool {

// The details an invoice of lines may give beside today's fields, by their
// keys (those of invoice_keys()): tax_point, buyer_ref, order_ref, note,
// town, postcode, buyer_endpoint.
const std::vector<std::string>& detail_keys();

// The field of an issued invoice that the detail of `key` (detail_keys())
// fills.
std::string issued_invoice::*detail_field(const std::string& key);

// The most characters a note may hold; the other details hold up to 200.
constexpr std::size_t max_note_characters = 500;

struct lines_invoice {
  qalo::bz::invoice record;  // concept_summary(), the net total as subtotal, the VAT as total_vat
  invoice_amounts amounts;
  priced_invoice priced;
  issued_invoice details;  // its lines and each detail given; its record is not used
};

// Says where a problem is: "--item 2: --qty: ..." or "week.json: ...".
using problem_text = std::function<std::string(const line_problem& problem)>;

// Fills `into` from today's fields `own` (issue and due dates, client,
// address lines, file tag; their sources name them in problems, as
// fill_record() says), the `details` by detail_keys() key (an empty one is
// as if not given), and `lines`. Returns every problem found, one line
// each, `where` telling those of the lines and details: price_invoice()'s,
// fill_record()'s, a tax point that is not a calendar date ("'2025-02-30'
// is not a calendar date YYYY-MM-DD"), and a detail that
// plain_text_problem() refuses (the note up to max_note_characters).
std::vector<std::string> fill_lines_invoice(const field_set& own, const std::map<std::string, std::string>& details,
                                            const std::vector<invoice_line>& lines, const problem_text& where,
                                            lines_invoice& into);

// Keeps `lines` in the invoice about to be issued, and that its page shows
// discounts when a line has one.
void keep_lines(const std::vector<invoice_line>& lines, issued_invoice& details);

// The lines of the issued invoice `entry`, lines_of(), priced, with a credit
// note's VAT at the rates it took the last of (vat_left_of(), give_vat()).
// Fails, naming the invoice, when they cannot be read or priced, or that VAT
// given.
result<priced_invoice> priced_entry(const issued_invoice& entry);

// The issued invoice of lines `entry` as its page shows it: priced_entry(),
// with its details and, for an entry whose page shows them, its lines' discounts; the tax point only when it is not the issue
// date, so that one date is not shown twice; for a credit note first what
// it credits (credits_text()); its dates as the profile's `date_format`
// prints them (shown_date()). Fails as priced_entry() does.
result<invoice_view> entry_view(const issued_invoice& entry, std::string_view date_format);

// The client's town and postcode as one address line ("Hebden Bridge HX7
// 8AB"), "" when the entry has neither.
std::string town_line(const issued_invoice& entry);

}  // namespace qalo::invoice_tool
