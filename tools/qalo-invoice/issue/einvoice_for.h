#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "einvoice/document.h"
#include "invoice/invoice.h"
#include "qalo-invoice/io/result.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/input/einvoice_syntax.h"
#include "qalo-invoice/seller/profile.h"

// The e-invoice of one issued invoice: what goes into it, and writing it
// beside the invoice's PDF and into it.
namespace qalo::invoice_tool {

// The syntax a run uses: the one given for the run (--einvoice) when there
// is one, otherwise the client's einvoice_syntax when it names one, otherwise
// the profile's einvoice_syntax; none without a profile.
einvoice_syntax effective_syntax(const std::optional<einvoice_syntax>& given, const seller_profile* profile,
                                 const std::string& client_syntax = "");

// The whole pence of an amount held as a double, exactly: the amount is
// taken as the decimal with two places that is nearest to it, and that
// decimal is accepted only when it reads back as the very same double.
// A double read from an amount with at most two decimals (all the tool
// accepts) always passes, up to the tool's largest amount; 0.005 or a
// NaN does not (nullopt).
std::optional<std::int64_t> exact_pence(double amount);

// The VAT rate of a ledger entry in basis points: its vat_rate when it has
// one, otherwise the rate the VAT is exactly of the subtotal (rate_of());
// nullopt when neither gives one.
std::optional<std::int64_t> entry_rate(const issued_invoice& entry);


// The document for a record (numbered or not: the number is the record's
// id), the seller's profile, the VAT rate in basis points and the buyer's
// country code (the profile's buyer_country when empty). The seller is the
// profile's legal name (its trading name when none is given), with the
// trading name as a second name when both are given; the buyer is the
// client reference with the record's address lines (the last of two or
// more taken as the town); the payment terms are the profile's, with
// "<due date>" replaced by the due date; the account is the IBAN when the
// profile has one, otherwise the sort code (digits only) and account
// number; the payment reference is the number. It has one line: the
// concept, quantity 1 (C62) at the subtotal, category S at the rate, and
// one VAT breakdown of the subtotal with the record's VAT. Fails with the
// reason, naming the field: an amount that is not whole pence, or
// check_document()'s reason.
result<einvoice::document> document_for(const qalo::bz::invoice& record, const seller_profile& profile,
                                        std::int64_t rate_basis_points, const std::string& buyer_country);

// The document of an invoice of many lines: the number, dates, parties and
// payment as document_for() takes them from the record and the profile
// (the record's concept, subtotal and VAT are not used), the buyer's town
// and postcode, the references and the lines from `invoice`, and the VAT
// breakdown and totals of those lines (einvoice::sums_of()). Fails with
// check_document()'s reason.
result<einvoice::document> document_for_lines(const qalo::bz::invoice& record, const seller_profile& profile,
                                              const einvoice::itemised_invoice& invoice,
                                              const std::string& buyer_country);

// The lines and details of an entry with lines, as the
// e-invoice takes them: each line's quantity, unit, price and discount as
// given, its net as price_invoice() has it, and its discount amount the
// quantity x price rounded to the penny less that net, so that net and
// discount add up to the gross exactly; the exempt lines' reason; the tax
// point (only when it is not the issue date, as the page shows it), buyer
// and order references, note, town and postcode from the entry; a credit
// note's VAT at the rates of its vat_left, given.
// Fails when its lines cannot be read or priced.
result<einvoice::itemised_invoice> itemised_of(const issued_invoice& entry);

// The form the e-invoice of `entry`, about to be numbered, is written in:
// page_order for an entry with lines that give their VAT categories and
// rates in an order other than the one its page lists them in
// (einvoice::order_by_rate()), which page_order gives its breakdown; lines
// for every other, whose breakdown in the lines' order, as that form writes
// it, is the same.
einvoice_edition einvoice_form_for(const issued_invoice& entry);

// The document of a ledger entry, numbered or not: for one with lines,
// document_for_lines() of itemised_of(), its breakdown in the page's order
// for einvoice_form 3, refused when the lines' net total and VAT are not
// the record's subtotal and VAT (what its page shows); for
// one of the form of old, document_for() at entry_rate(). A credit note's
// (is_credit_note()) is a document of kind credit_note, of its lines,
// positive, naming the invoice it credits (its number and date) and its
// reason, without due date, account or payment reference, its payment terms
// credit_terms(). An entry whose e-invoice is peppol has
// the parties' electronic addresses (add_peppol_parties()) and is checked by
// check_peppol_document(); one of the form of old is refused as
// peppol_invoice_problem() says. `buyer_country` as for document_for().
result<einvoice::document> entry_document(const issued_invoice& entry, const seller_profile& profile,
                                          const std::string& buyer_country);

// How a run on one home makes e-invoices: the syntax (effective_syntax())
// and the seller profile they are made from.
struct einvoice_plan {
  einvoice_syntax syntax = einvoice_syntax::none;
  seller_profile profile;
  // The syntax was given for the run (--einvoice): no client's stands in.
  bool given = false;
};

// Why the filled, not yet numbered, `record` could not get its e-invoice,
// or "" when it can (always "" when the plan's syntax is none). Checked
// before a number is given out, in this order: the issue and due dates
// (check_due_date()), for an invoice of the form of old a VAT rate
// (entry_rate() of the record with `details`), a bank account in the profile
// (an IBAN, or a sort code and an account number; not for a credit note), then entry_document()
// of the record with `details` (whose record is not used), whose lines, when
// it has them, are the invoice's; its refusal of an invoice of lines is told as "e-invoice:
// REASON (--einvoice none issues the invoice without one)".
// With the syntax peppol, before those: the seller's electronic address
// (seller_endpoint()) and what the invoice lacks (peppol_invoice_problem());
// then entry_document() holds the document to check_peppol_document().
// `buyer_country` as for document_for().
std::string einvoice_problem(const qalo::bz::invoice& record, const issued_invoice& details,
                             const einvoice_plan& plan, const std::string& buyer_country);

}  // namespace qalo::invoice_tool
