#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/invoice.h"

namespace qalo::invoice_tool {

struct issued_invoice;  // home/issued_invoice.h


// One ledger line: the record's text form, written with enough digits
// (max_digits10) that every amount reads back exactly, then "\n".
std::string ledger_line(const qalo::bz::invoice& record);

// The ledger's lines: each an issued_invoice, its record's text form then
// tagged words "key=value". Keys are made of a-z, 0-9 and '_'; values are
// written with encode_tag_value(), so a line holds no blank or line end
// inside a word. A line without tagged words (as older versions wrote) is
// an entry with none. The keys the tool writes, and the form of each one's
// value, are those of known_tags(); a key given twice or a bad value is a
// word problem of the line (parse_entry()), and a key this version does not
// know is kept as it is; the entry is still read, keeping the first of a
// repeated key.

// The keys the tool writes in ledger lines, each spelled only here, with the
// form of its value. Each H is a batch_hash(): 16 lower-case hex digits; each
// N a whole number of 1 or more.
namespace tags {
inline constexpr const char* file_tag = "tag";     // tag=T: the record's file_tag (always written, empty or not)
inline constexpr const char* addr1 = "addr1";      // addr1=..addr3=: the client address lines that
inline constexpr const char* addr2 = "addr2";      //   are not empty
inline constexpr const char* addr3 = "addr3";
inline constexpr const char* out = "out";          // out=pdf|svg: what was rendered for it
inline constexpr const char* vat_rate = "vat_rate";  // vat_rate=R: the VAT rate in percent, as rate_text() writes it
inline constexpr const char* einvoice = "einvoice";  // einvoice=S: the e-invoice made: cii, ubl, peppol or none; an entry
                                                     //   without it has none
inline constexpr const char* einvoice_form = "einvoice_form";  // einvoice_form=2: its e-invoice is of the form
                                                               //   written since invoices have lines (payment
                                                               //   means 30 for pounds, the payment reference);
                                                               //   an entry with an einvoice tag and without this
                                                               //   one was issued with the form before (58 to an
                                                               //   IBAN, no payment reference) and is written so;
                                                               //   einvoice_form=3: that form with its VAT
                                                               //   breakdown in the order its page lists it, not
                                                               //   its lines'; written only where they differ
inline constexpr const char* buyer_country = "buyer_country";  // buyer_country=C: its buyer's ISO 3166-1 alpha-2
                                                               //   country code, so a re-rendering writes the same
                                                               //   e-invoice
inline constexpr const char* buyer_endpoint = "buyer_endpoint";  // buyer_endpoint=SCHEME:ID: the buyer's
                                                                 //   electronic address as it was given
                                                                 //   (read_electronic_address()), so a
                                                                 //   re-rendering writes the same
inline constexpr const char* batch = "batch";  // batch=H: the batch it came from: its header line (see
                                               //   batch_origins); older lines: the whole file
inline constexpr const char* line = "line";    // line=N: its line number in that batch
inline constexpr const char* key = "key";      // key=H: the content of that batch line
inline constexpr const char* seq = "seq";      // seq=N: which occurrence of that content in the batch it is
inline constexpr const char* profile = "profile";        // profile=H: the seller profile it was issued with
inline constexpr const char* template_svg = "template";  // template=H: and the template
inline constexpr const char* lines = "lines";  // lines=L: the invoice's lines as lines_text() writes them; an
                                               //   entry without it is of the one-line form of old
inline constexpr const char* page_form = "page_form";  // page_form=2: its page shows each line's discount under
                                                       //   its unit price; written for an invoice with a
                                                       //   discounted line, which without it was issued
                                                       //   before the page showed discounts and is shown so
inline constexpr const char* tax_point = "tax_point";  // tax_point=D: the tax point, a date YYYY-MM-DD
inline constexpr const char* buyer_ref = "buyer_ref";  // buyer_ref=, order_ref=, note=, town=, postcode=: the
inline constexpr const char* order_ref = "order_ref";  //   buyer's reference, the purchase order, the note, the
inline constexpr const char* note = "note";            //   client's town and postcode, each only when given
inline constexpr const char* town = "town";
inline constexpr const char* postcode = "postcode";
inline constexpr const char* client = "client";  // client=KEY: the key, in the home's client file, of the
                                                 //   client it was issued for (its details are in the
                                                 //   entry itself, as they were then)
inline constexpr const char* credits = "credits";            // credits=N: the entry is a credit note, and N the
                                                             //   invoice it credits (see is_credit_note())
inline constexpr const char* credits_date = "credits_date";  // credits_date=D: that invoice's issue date, as
                                                             //   its entry held it
inline constexpr const char* credit_reason = "reason";       // reason=TEXT: why the credit note was issued
inline constexpr const char* vat_left = "vat_left";  // vat_left=20:2.00: a credit note's VAT at the rates it
                                                     //   takes the last of, what the invoice's VAT at each
                                                     //   had left (vat_by_rate_text()); only where that is
                                                     //   not the rate of the credit note's net at it
inline constexpr const char* void_reason = "void";  // void=REASON: the number was given out but the invoice could
                                                    //   not be completed; its record holds only the number
}  // namespace tags

// A key of tags:: and the form of its value, with the field of
// issued_invoice it holds.
struct tag_form {
  const char* key;
  const char* form;  // how a problem text describes a good value
  bool (*valid)(std::string_view value);
  // Sets the field from a value; from a bad one, as its readers always
  // took it (a text as it is; a number, a name or lines that do not read
  // leave it absent).
  void (*read)(std::string_view value, issued_invoice& entry);
  // The field's value as the line holds it (before encode_tag_value()),
  // none when the field is absent.
  std::optional<std::string> (*write)(const issued_invoice& entry);
};

// The table of every key the tool writes, in key order.
const std::vector<tag_form>& known_tags();

// Percent-encoding of a tag value: '%', and every byte outside the printable
// ASCII range or a blank, become "%XX" (upper-case hex).
std::string encode_tag_value(std::string_view value);
// The inverse; false when a '%' is not followed by two hex digits.
bool decode_tag_value(std::string_view text, std::string& value);

// The entry's line: ledger_line() of its record without the line end, the
// words of its fields and its kept words in key order separated by blanks,
// its check word (with_check_word()), then "\n".
std::string entry_line(const issued_invoice& entry);

// The words entry_line() writes beside the record, by key, each value as
// decode_tag_value() reads it back.
std::map<std::string, std::string> entry_words(const issued_invoice& entry);

// An entry for a record that issue() is about to number: `details` with the
// record, its file tag, address lines and out (`pdf` tells which).
issued_invoice entry_for(const qalo::bz::invoice& record, bool pdf, const issued_invoice& details);

// The record a ledger entry describes, ready to be rendered: its text form
// with the entry's file tag and client address lines, and its total.
qalo::bz::invoice renderable(const issued_invoice& entry);
// The entry with its record made renderable().
issued_invoice renderable_entry(const issued_invoice& entry);

// A void entry for `number` with its reason.
issued_invoice void_entry(std::uint64_t number, const std::string& reason);

// Reads one ledger line (without its line end), with or without its check
// word. "" on success, else the reason: line_content()'s for a check word
// damaged or not matching, the library's "unable to parse", "unexpected
// text after the record" for a word that is not key=value, or "bad tag
// value in WORD".
// What else is wrong goes to `word_problems`, when given, one text each in
// the order of the words: "key given twice: WORD (the first is read)",
// or "bad value: WORD (FORM)", WORD as the line holds it. The words of keys
// this version does not know go to `unknown_words`, when given, as the line
// holds them and in its order.
std::string parse_entry(const std::string& line, issued_invoice& entry,
                        std::vector<std::string>* word_problems = nullptr,
                        std::vector<std::string>* unknown_words = nullptr);

// The number a ledger line names: its first word when that is a decimal
// number, as the text form writes the id, followed by a blank or the line's
// end; none otherwise. A line damaged further on still names its number, so
// that it is never given out again.
std::optional<std::uint64_t> number_word(const std::string& line);

// Reads ledger lines from `input` in order, numbering them from 1. Each line
// that parse_entry() reads goes to on_entry, after its word problems, each
// to on_word_problem when that is given; any other line goes to on_damaged
// with the reason.
void read_entries(std::istream& input,
                  const std::function<void(std::size_t line, const issued_invoice& entry)>& on_entry,
                  const std::function<void(std::size_t line, const std::string& reason)>& on_damaged,
                  const std::function<void(std::size_t line, const std::string& problem)>& on_word_problem = {});

}  // namespace qalo::invoice_tool
