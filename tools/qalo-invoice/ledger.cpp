/*
 * Turns records and their tags into ledger lines and back. entry_line() builds on ledger_line()
 * and writes the tags after it; parse_entry() has the library read the record from the front of a
 * line, then takes the remaining words as tags. read_entries() does this for a whole stream, and
 * read_ledger() passes on only the records. Both directions use the classic locale, so a line
 * written under one global locale reads back under another.
 */
#include "qalo-invoice/ledger.h"

#include <limits>
#include <locale>
#include <sstream>

namespace qalo::invoice_tool {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Keys are checked only on reading, while entry_line() writes them as they are: a key with an
// upper-case letter would be written but make its line fail to read back.
bool valid_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace

std::string ledger_path(const std::string& home) { return home + "/invoice/ledger"; }

std::string ledger_line(const qalo::bz::invoice& record) {
  std::ostringstream out;
  // The ledger must read back the same whatever locale a caller set.
  out.imbue(std::locale::classic());
  out.precision(std::numeric_limits<double>::max_digits10);
  record.to_stream(out);
  out << '\n';
  return out.str();
}

std::string ledger_entry::tag(const std::string& key) const {
  auto found = tags.find(key);
  return found == tags.end() ? std::string() : found->second;
}

std::string encode_tag_value(std::string_view value) {
  std::string out;
  for (char c : value) {
    // Where char is signed, a byte such as 0xC3 would be negative and index outside hex_digits; as
    // unsigned it gives "%C3".
    auto byte = static_cast<unsigned char>(c);
    // '%' is escaped too, so that decoding is unambiguous: "5% off" becomes "5%25%20off".
    if (byte <= 0x20 || byte >= 0x7F || c == '%') {
      out += '%';
      out += hex_digits[byte >> 4];
      out += hex_digits[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

bool decode_tag_value(std::string_view text, std::string& value) {
  value.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      value += text[i];
      continue;
    }
    // Two characters must follow the '%': in "a%4" i is 1, and 1 + 2 reaches the size 3, so it is
    // refused. On failure value keeps what was decoded so far.
    if (i + 2 >= text.size()) return false;
    int high = hex_value(text[i + 1]);
    int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return false;
    value += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

std::string entry_line(const ledger_entry& entry) {
  std::string line = ledger_line(entry.record);
  // Drops the line end so that the tags can follow. The first tag gets no blank before it, as the
  // record's text form already ends in one.
  line.pop_back();
  bool first = true;
  for (const auto& [key, value] : entry.tags) {
    if (!first) line += ' ';
    line += key + "=" + encode_tag_value(value);
    first = false;
  }
  return line + "\n";
}

ledger_entry entry_for(const qalo::bz::invoice& record, bool pdf) {
  ledger_entry entry;
  entry.record = record;
  entry.tags["tag"] = record.file_tag;
  const std::string* lines[] = {&record.cli_addr1, &record.cli_addr2, &record.cli_addr3};
  for (int i = 0; i < 3; ++i) {
    // The number is the line's position, so an empty second line gives addr1 and addr3, not addr1
    // and addr2.
    if (!lines[i]->empty()) entry.tags["addr" + std::to_string(i + 1)] = *lines[i];
  }
  entry.tags["out"] = pdf ? "pdf" : "svg";
  return entry;
}

ledger_entry void_entry(std::uint64_t number, const std::string& reason) {
  ledger_entry entry;
  // The text form cannot hold an empty text, so each says "void".
  entry.record.id = number;
  entry.record.issue_date = entry.record.due_date = entry.record.client_ref = entry.record.concept = "void";
  entry.tags["void"] = reason;
  return entry;
}

std::string parse_entry(const std::string& line, ledger_entry& entry) {
  std::istringstream fields(line);
  fields.imbue(std::locale::classic());
  entry = ledger_entry{};
  std::string reason = entry.record.from_stream(fields);
  if (!reason.empty()) return reason;
  for (std::string word; fields >> word;) {
    std::size_t equals = word.find('=');
    // The word is split at its first '=', so a value may hold more of them: "key=a=b" gives "a=b".
    // A word with nothing before the '=' is refused as well.
    if (equals == std::string::npos || !valid_key(std::string_view(word).substr(0, equals))) {
      return "unexpected text after the record";
    }
    std::string value;
    if (!decode_tag_value(std::string_view(word).substr(equals + 1), value)) return "bad tag value in " + word;
    // When a key is repeated on a line, its last value stays.
    entry.tags[word.substr(0, equals)] = value;
  }
  return "";
}

void read_entries(std::istream& input,
                  const std::function<void(std::size_t line, const ledger_entry& entry)>& on_entry,
                  const std::function<void(std::size_t line, const std::string& reason)>& on_damaged) {
  std::string text;
  for (std::size_t line = 1; std::getline(input, text); ++line) {
    ledger_entry entry;
    std::string reason = parse_entry(text, entry);
    if (reason.empty()) {
      on_entry(line, entry);
    } else {
      on_damaged(line, reason);
    }
  }
}

void read_ledger(std::istream& input,
                 const std::function<void(std::size_t line, const qalo::bz::invoice& record)>& on_record,
                 const std::function<void(std::size_t line, const std::string& reason)>& on_damaged) {
  read_entries(
      input, [&on_record](std::size_t line, const ledger_entry& entry) { on_record(line, entry.record); }, on_damaged);
}

std::string batch_hash(std::string_view content) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : content) {
    // FNV-1a mixes the byte in before it multiplies; the other order gives different hashes, which
    // would no longer match those in existing ledgers. The product wraps at 64 bits, as the hash
    // expects.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  std::string out(16, '0');
  // Digits are filled from the right, lowest four bits first, so a small hash keeps its leading
  // zeros.
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = "0123456789abcdef"[hash & 0x0F];
  return out;
}

}  // namespace qalo::invoice_tool
