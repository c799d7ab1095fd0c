/*
 * Turns an invoice into one line of eight tab-separated fields and reads it back. The writer
 * builds the whole line before handing it to the stream; the reader takes one line and cuts fields
 * off its front in the same order, so a change to one side's field order needs the same change in
 * the other. Hex keeps a tab or newline inside a string from splitting a field or the line.
 */
#include "hex_tsv.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace qalo::bench::hex_tsv {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void put_hex(std::string& line, const std::string& text) {
  for (const char c : text) {
    // Where char is signed, a byte such as 0xe9 would otherwise shift to a negative index.
    const auto b = static_cast<unsigned char>(c);
    line += kHex[b >> 4];
    line += kHex[b & 15];
  }
}

template <typename T>
void put_number(std::string& line, T value) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  line.append(buf, end);
}

// Accepts just the lower-case digits that put_hex writes; 'A' gives -1.
int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool get_hex(std::string_view field, std::string& text) {
  // Refusing odd lengths also keeps field[i + 1] in range below; an empty field is valid and gives
  // an empty string.
  if (field.size() % 2) return false;
  text.clear();
  for (std::size_t i = 0; i < field.size(); i += 2) {
    const int hi = nibble(field[i]);
    const int lo = nibble(field[i + 1]);
    if (hi < 0 || lo < 0) return false;
    text += static_cast<char>(hi << 4 | lo);
  }
  return true;
}

template <typename T>
bool get_number(std::string_view field, T& value) {
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The number must fill the field: "12x" stops at the x and fails, and so does an empty field.
  return ec == std::errc() && end == field.data() + field.size();
}

// Cuts the next tab-delimited field off the front of `rest`; after the last
// field `rest` is a null view (an empty one still holds a field).
std::string_view next_field(std::string_view& rest) {
  const auto tab = rest.find('\t');
  const std::string_view field = rest.substr(0, tab);
  rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
  return field;
}

}  // namespace

void write(std::ostream& os, const bz::invoice& r) {
  std::string line;
  put_number(line, r.id);
  for (const std::string* s : {&r.issue_date, &r.due_date, &r.client_ref, &r.concept}) {
    line += '\t';
    put_hex(line, *s);
  }
  line += '\t';
  put_number(line, r.subtotal);
  line += '\t';
  put_number(line, r.total_vat);
  line += '\t';
  line += r.closed ? '1' : '0';
  line += '\n';
  os.write(line.data(), static_cast<std::streamsize>(line.size()));
}

bool read(std::istream& is, bz::invoice& r) {
  std::string line;
  if (!std::getline(is, line)) return false;
  std::string_view rest = line;
  bool ok = get_number(next_field(rest), r.id);
  for (std::string* s : {&r.issue_date, &r.due_date, &r.client_ref, &r.concept}) ok = ok && get_hex(next_field(rest), *s);
  ok = ok && get_number(next_field(rest), r.subtotal) && get_number(next_field(rest), r.total_vat);
  const std::string_view closed = next_field(rest);
  // A ninth field, even an empty one after a trailing tab, leaves `rest` non-null and fails the
  // line.
  ok = ok && (closed == "0" || closed == "1") && rest.data() == nullptr;
  r.closed = closed == "1";
  return ok;
}

}  // namespace qalo::bench::hex_tsv
