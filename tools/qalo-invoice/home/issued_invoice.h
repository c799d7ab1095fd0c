#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "invoice/invoice.h"
#include "qalo-invoice/home/render_mode.h"
#include "qalo-invoice/input/einvoice_syntax.h"

// An issued invoice or credit note as its ledger line holds it: the
// library's record and what the tool keeps beside it. Only the ledger's
// reader and writer (parse_entry(), entry_line()) know how each is written.
namespace qalo::invoice_tool {

// The batch line an invoice came from; all empty for one issued alone.
struct batch_origin {
  std::string batch;                   // its batch's batch_hash(): the header line's (older: the whole file's)
  std::optional<std::uint64_t> line;   // its line number in that batch
  std::string key;                     // batch_hash() of that line's content
  std::optional<std::uint64_t> seq;    // which occurrence of that content in the batch it is
  bool operator==(const batch_origin& o) const {
    return batch == o.batch && line == o.line && key == o.key && seq == o.seq;
  }
};

// What a credit note credits; all empty for an invoice.
struct credit_of {
  std::optional<std::uint64_t> number;  // the invoice it credits
  std::string date;                     // that invoice's issue date, as its entry held it
  std::string reason;                   // why the credit note was issued
  // Its VAT at the rates it takes the last of, what the invoice's VAT at
  // each had left (vat_by_rate_text()); only where that is not the rate of
  // its net at it.
  std::string vat_left;
  bool operator==(const credit_of& o) const {
    return number == o.number && date == o.date && reason == o.reason && vat_left == o.vat_left;
  }
};

// The form an invoice's e-invoice was written in. An entry with an
// e-invoice and no form was issued with the first form (58 to an IBAN, no
// payment reference) and is written so again.
enum class einvoice_edition {
  lines = 2,       // since invoices have lines: payment means 30 for pounds, the payment reference
  page_order = 3,  // that form with its VAT breakdown in the order its page lists it, not its lines'
};

// One issued invoice. A text field that is empty is absent from the line
// (none of them is written empty); a field that may be written empty, or
// whose absence means something of its own, is optional.
struct issued_invoice {
  qalo::bz::invoice record;
  std::optional<std::string> file_tag;                   // the record's file_tag (written for every issued one)
  std::array<std::optional<std::string>, 3> address;     // the client address lines that are not empty
  std::optional<render_mode> out;                        // what was rendered for it
  std::optional<std::int64_t> vat_rate;                  // the VAT rate in basis points
  std::optional<einvoice_syntax> einvoice;               // the e-invoice made; absent: none
  std::optional<einvoice_edition> einvoice_form;
  std::string buyer_country;   // its buyer's country code, so that a re-rendering writes the same e-invoice
  std::string buyer_endpoint;  // the buyer's electronic address SCHEME:ID as it was given
  batch_origin batch;
  std::string profile_hash;    // the seller profile it was issued with (its snapshot's batch_hash())
  std::string template_hash;   // and the template
  // Its lines as lines_text() writes them; empty for an invoice of the
  // one-line form of old. Kept as that text, which reads back to exactly
  // the same lines, so that this header stays at the bottom of the layers.
  std::string lines;
  // Its page shows each line's discount under its unit price; an invoice
  // with a discounted line without it was issued before pages showed them.
  bool page_shows_discounts = false;
  std::string tax_point;  // a date YYYY-MM-DD
  std::string buyer_ref;
  std::string order_ref;
  std::string note;
  std::string town;      // the client's town and postcode, when given
  std::string postcode;
  std::string client;    // the key, in the home's client file, of the client it was issued for
  credit_of credit;
  // The number was given out but the invoice could not be completed; its
  // record then holds only the number.
  std::string void_reason;
  // The words kept as the line holds them, by key: those of a key this
  // version does not know (written by a newer one), and those of a known
  // key whose value is bad (its field read from it as far as it reads).
  // The writer writes them back as they are.
  std::map<std::string, std::string> kept_words;

  bool is_void() const { return !void_reason.empty(); }
  // A credit note: an entry, not void, that credits an invoice. Its
  // record's subtotal and VAT are the negatives of what it credits, so that
  // a sum over the ledger gives what was billed; its lines are the lines
  // credited as its page and e-invoice show them, positive.
  bool is_credit_note() const { return !is_void() && credit.number.has_value(); }
};

// Whether two issued invoices hold the same: their records' text forms and
// every other field.
bool same_invoice(const issued_invoice& a, const issued_invoice& b);
inline bool operator==(const issued_invoice& a, const issued_invoice& b) { return same_invoice(a, b); }

}  // namespace qalo::invoice_tool
