#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <string_view>

#include "invoice/invoice.h"

namespace qalo::invoice_tool {

// The ledger of the invoice home under `home`: home + "/invoice/ledger".
std::string ledger_path(const std::string& home);

// One ledger line: the record's text form, written with enough digits
// (max_digits10) that every amount reads back exactly, then "\n".
std::string ledger_line(const qalo::bz::invoice& record);

// One ledger entry: a record and the tagged words that follow its text form
// on the line, "key=value" each. Keys are made of a-z, 0-9 and '_'; values
// are written with encode_tag_value(), so a line holds no blank or line end
// inside a word. Readers keep the keys they do not know and ignore them, and
// a line without tagged words (as older versions wrote) is an entry with
// none.
//
// The keys the tool writes:
//   tag=T         the record's file_tag (always written, empty or not)
//   addr1=..3=    the client address lines that are not empty
//   out=pdf|svg   what was rendered for it
//   batch=H       the batch it came from: batch_hash() of its header line
//   key=K         (see batch_origins), of its line's content, which
//   seq=S         occurrence of that content it is, and its line number
//   line=N        there; older lines hold only batch (the whole file's
//                 hash) and line
//   void=REASON   the number was given out but the invoice could not be
//                 completed; its record holds only the number
struct ledger_entry {
  qalo::bz::invoice record;
  std::map<std::string, std::string> tags;

  bool is_void() const { return tags.count("void") != 0; }
  // The tag's value, or "" when it is absent.
  std::string tag(const std::string& key) const;
};

// Percent-encoding of a tag value: '%', and every byte outside the printable
// ASCII range or a blank, become "%XX" (upper-case hex).
std::string encode_tag_value(std::string_view value);
// The inverse; false when a '%' is not followed by two hex digits.
bool decode_tag_value(std::string_view text, std::string& value);

// The entry's line: ledger_line() of its record without the line end, the
// tags in key order separated by blanks, then "\n".
std::string entry_line(const ledger_entry& entry);

// An entry for a record that issue() is about to number: the record with
// its tags tag, addr1..3 and out (`pdf` tells which).
ledger_entry entry_for(const qalo::bz::invoice& record, bool pdf);

// A void entry for `number` with its reason.
ledger_entry void_entry(std::uint64_t number, const std::string& reason);

// Reads one ledger line (without its line end). "" on success, else the
// reason: the library's "unable to parse", "unexpected text after the
// record" for a word that is not key=value, or "bad tag value in WORD".
std::string parse_entry(const std::string& line, ledger_entry& entry);

// Reads ledger lines from `input` in order, numbering them from 1. Each line
// that parse_entry() reads goes to on_entry; any other line goes to
// on_damaged with the reason.
void read_entries(std::istream& input,
                  const std::function<void(std::size_t line, const ledger_entry& entry)>& on_entry,
                  const std::function<void(std::size_t line, const std::string& reason)>& on_damaged);

// read_entries() handing on only the records.
void read_ledger(std::istream& input,
                 const std::function<void(std::size_t line, const qalo::bz::invoice& record)>& on_record,
                 const std::function<void(std::size_t line, const std::string& reason)>& on_damaged);

// The content hash that ties ledger entries to a batch file: 64-bit FNV-1a
// of the bytes, as 16 lower-case hex digits.
std::string batch_hash(std::string_view content);

}  // namespace qalo::invoice_tool
