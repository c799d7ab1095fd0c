#include "invoice/invoice.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "invoice/plain_stream.h"
#include "invoice/replace_file.h"
#include "invoice/run_program.h"
#include "qalo/gov/crypto/b58.h"
#include "qalo/gov/io/read_file.h"

namespace qalo::bz {

std::string invoice::homedir;
std::uint64_t invoice::prev_id = 0;

namespace {

namespace b58 = qalo::gov::crypto::b58;

const char* const home_not_set = "invoice home is not set; call init first";
const char* const invalid = "--INVALID--";

// Appends the Base58 forms of the record's four texts, each followed by a
// blank, to `out`.
void append_words(std::string& out, const invoice& r) {
  // Base58 takes at most 138 characters per 100 bytes.
  std::size_t size = out.size() + 4;
  for (const std::string* text : {&r.issue_date, &r.due_date, &r.client_ref, &r.concept})
    size += text->size() * 138 / 100 + 1;
  out.reserve(size + 2 * (detail::max_number_text + 1) + 2);
  for (const std::string* text : {&r.issue_date, &r.due_date, &r.client_ref, &r.concept}) {
    out += b58::encode(*text);
    out += ' ';
  }
}

using token_list = std::vector<std::pair<std::string, std::string>>;

// One diagnostic line without its line end, and the system's cause when
// there is one. The printing members show `text` alone, as they always did;
// the forms that return their lines add the cause.
struct diagnostic {
  std::string text;
  std::string cause;
};
using diagnostics_list = std::vector<diagnostic>;

void print(const diagnostics_list& lines) {
  for (const diagnostic& d : lines) std::cerr << d.text << std::endl;
}

void append(std::string& out, const diagnostics_list& lines) {
  for (const diagnostic& d : lines) {
    out += d.text;
    if (!d.cause.empty()) out += ": " + d.cause;
    out += '\n';
  }
}

// Groups the digits of `digits` as the locale's numpunct would for a number.
std::string group(const std::string& digits, const std::numpunct<char>& np) {
  const std::string grouping = np.grouping();
  if (grouping.empty()) return digits;
  std::string out;
  std::size_t gi = 0;
  int in_group = 0;
  for (std::size_t i = digits.size(); i-- > 0;) {
    const char size = grouping[gi];
    if (size > 0 && size != std::numeric_limits<char>::max() && in_group == size) {
      out.insert(out.begin(), np.thousands_sep());
      in_group = 0;
      if (gi + 1 < grouping.size()) ++gi;
    }
    out.insert(out.begin(), digits[i]);
    ++in_group;
  }
  return out;
}

// A finite amount in positional notation with at most 15 significant digits
// (as many as a double holds faithfully), trailing fraction zeros dropped,
// in the global locale's decimal point and grouping. However small or large
// the amount, no exponent is ever written: a tiny amount comes out with all
// its leading zeros (0.00001, 1e-20 as 0.00000000000000000001).
std::string positional(double amount) {
  std::ostringstream sci;
  sci.imbue(std::locale::classic());
  sci << std::scientific << std::setprecision(14) << std::fabs(amount);
  const std::string s = sci.str();  // d.dddddddddddddde[+-]xx
  const std::size_t e = s.find('e');
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  const long exp10 = std::strtol(s.c_str() + e + 1, nullptr, 10);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string whole, fraction;
  if (exp10 >= 0) {
    const std::size_t n = static_cast<std::size_t>(exp10) + 1;
    if (digits.size() < n) digits.append(n - digits.size(), '0');
    whole = digits.substr(0, n);
    fraction = digits.substr(n);
  } else {
    whole = "0";
    fraction = std::string(static_cast<std::size_t>(-exp10 - 1), '0') + digits;
  }

  const std::locale loc;
  const auto& np = std::use_facet<std::numpunct<char>>(loc);
  std::string out = std::signbit(amount) ? "-" : "";
  out += group(whole, np);
  if (!fraction.empty()) out += np.decimal_point() + fraction;
  return out;
}

// The amount as a default-state stream writes it, when that form is exact
// and not scientific; otherwise positional notation, so an invoice never
// shows a rounded amount or an exponent. With `pound` the text starts with
// "£ " (every caller asks for that); without it the number stands alone.
template <typename T>
std::string to_string(const T& value, bool pound) {
  // In the classic locale a default-state stream writes and reads numbers
  // as to_chars and from_chars do in their general form with six digits;
  // those spare the making of two streams for every amount.
  const bool classic = std::locale() == std::locale::classic();
  std::string text;
  if (classic) {
    char buf[64];
    const auto put = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    text.assign(buf, put.ptr);
  } else {
    std::ostringstream general;  // default state, global locale
    general << value;
    text = general.str();
  }
  if (std::isfinite(value)) {
    bool exact = text.find_first_of("eE") == std::string::npos;
    if (exact && classic) {
      T read{};
      const auto got = std::from_chars(text.data(), text.data() + text.size(), read, std::chars_format::general);
      exact = got.ec == std::errc() && got.ptr == text.data() + text.size() && read == value;
    } else if (exact) {
      std::istringstream back(text);
      T read{};
      back >> read;
      exact = back && read == value;
    }
    if (!exact) text = positional(value);
  }
  return pound ? "\xC2\xA3 " + text : text;
}

std::string xml_escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// Keeps a field inside one file name: '/' would leave the outbox and NUL
// would cut the path short, so both become '-'.
std::string file_name_part(const std::string& field) {
  std::string out = field;
  for (char& c : out) {
    if (c == '/' || c == '\0') c = '-';
  }
  return out;
}

// A relative path starting with '-' would reach the converter as an option.
std::string as_argument(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : "./" + path;
}

// `text` with every token of `pairs` replaced by its value in one pass left
// to right: inserted values are never searched again. At one position the
// longer token wins, then the earlier in `pairs`; empty tokens are skipped.
std::string fill_tokens(std::string_view text, const token_list& pairs) {
  // Tokens are tried longest first, then in their order; one scan of the
  // text looks only at positions whose first two bytes can start a token,
  // instead of a search of the whole text for every token.
  std::vector<std::size_t> order;
  std::bitset<256> first;             // first bytes of the tokens
  std::bitset<256> single;            // tokens of one byte
  std::bitset<256 * 256> first_two;   // first two bytes of the longer ones
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::string& token = pairs[i].first;
    if (token.empty()) continue;
    order.push_back(i);
    const auto c0 = static_cast<unsigned char>(token[0]);
    first.set(c0);
    if (token.size() == 1) {
      single.set(c0);
    } else {
      first_two.set(c0 * 256u + static_cast<unsigned char>(token[1]));
    }
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return pairs[a].first.size() > pairs[b].first.size(); });
  // With one first byte, as is usual, memchr jumps from candidate to candidate.
  const bool one_first = first.count() == 1;
  char only = 0;
  for (unsigned c = 0; one_first && c < 256; ++c) {
    if (first.test(c)) only = static_cast<char>(c);
  }

  std::string out;
  out.reserve(text.size());
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t from = 0;
  std::size_t p = 0;
  while (!order.empty() && p < size) {
    if (one_first) {
      const void* hit = std::memchr(data + p, only, size - p);
      if (hit == nullptr) break;
      p = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    }
    const auto c0 = static_cast<unsigned char>(data[p]);
    const bool candidate =
        first.test(c0) && (single.test(c0) ||
                           (p + 1 < size && first_two.test(c0 * 256u + static_cast<unsigned char>(data[p + 1]))));
    std::size_t matched = 0;
    if (candidate) {
      for (const std::size_t i : order) {
        const std::string& token = pairs[i].first;
        if (token.size() <= size - p && std::memcmp(data + p, token.data(), token.size()) == 0) {
          out.append(data + from, p - from);
          out += pairs[i].second;
          matched = token.size();
          break;
        }
      }
    }
    if (matched == 0) {
      ++p;
    } else {
      p += matched;
      from = p;
    }
  }
  out.append(data + from, size - from);
  return out;
}

// Reads the counter: the decimal digits that start `path` after white
// space. On failure `cause` says why.
bool read_counter(const std::string& path, std::uint64_t& counter, std::string& cause) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    cause = std::strerror(errno);
    return false;
  }
  std::string content;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      cause = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    content.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);

  const std::size_t start = content.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string::npos || content[start] < '0' || content[start] > '9') {
    cause = "no decimal number";
    return false;
  }
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (std::size_t i = start; i < content.size() && content[i] >= '0' && content[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(content[i] - '0');
    if (value > (max - digit) / 10) {
      cause = "number out of range";
      return false;
    }
    value = value * 10 + digit;
  }
  counter = value;
  return true;
}

bool init_home(const std::string& home_path, diagnostics_list& lines) {
  invoice::homedir = home_path + "/invoice";
  const std::string path = invoice::homedir + "/lastiid";
  // A counter that cannot be read leaves the one in memory as it was:
  // falling back to 0 would give out numbers again.
  std::uint64_t counter = 0;
  std::string cause;
  if (!read_counter(path, counter, cause)) {
    lines.push_back({path + " cannot be read", cause});
    lines.push_back({"suggestion: echo '0' > " + path, ""});
    return false;
  }
  invoice::prev_id = counter;
  return true;
}

}  // namespace

invoice::invoice() : subtotal(0), total_vat(0), id(0), total(0), closed(false) {}

bool invoice::init(const std::string& home_path) {
  diagnostics_list lines;
  const bool ok = init_home(home_path, lines);
  print(lines);
  return ok;
}

bool invoice::init(const std::string& home_path, std::string& diagnostics) {
  diagnostics_list lines;
  const bool ok = init_home(home_path, lines);
  append(diagnostics, lines);
  return ok;
}

void invoice::to_stream(std::ostream& os) const {
  if (!detail::writes_plainly(os)) {
    os << id << ' ';
    // The four words go out in one write: the numbers keep the stream's
    // formatting, and the words have none to keep.
    std::string words;
    append_words(words, *this);
    os.write(words.data(), static_cast<std::streamsize>(words.size()));
    os << subtotal << ' ';
    os << total_vat << ' ';
    os << closed << ' ';
    return;
  }
  // A stream whose number formatting is the classic default: the same bytes
  // from to_chars, in one write. Should the codec throw, the number goes out
  // first, as above.
  char number[detail::max_number_text + 1];
  char* end = detail::put_number(number, id);
  *end++ = ' ';
  std::string text;
  try {
    text.append(number, end);
    append_words(text, *this);
  } catch (...) {
    os.write(number, end - number);
    throw;
  }
  for (const double amount : {subtotal, total_vat}) {
    end = detail::put_number(number, amount, os.precision());
    *end++ = ' ';
    text.append(number, end);
  }
  text += closed ? "1 " : "0 ";
  os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string invoice::from_stream(std::istream& is) {
  if (detail::reads_plainly(is)) {
    detail::plain_reader in(is);
    // Each extraction fails at once on a failed stream, as the operators do,
    // so the first failure ends the reading.
    static_cast<void>(in.read(id) && in.read(issue_date) && in.read(due_date) && in.read(client_ref) &&
                      in.read(concept) && in.read(subtotal) && in.read(total_vat) && in.read(closed));
  } else {
    is >> id >> issue_date >> due_date >> client_ref >> concept >> subtotal >> total_vat >> closed;
  }
  issue_date = b58::decode_string(issue_date);
  due_date = b58::decode_string(due_date);
  client_ref = b58::decode_string(client_ref);
  concept = b58::decode_string(concept);
  // The codec reads a word with a byte outside its alphabet as "", which
  // would pass for a valid word; any other word that is not empty is the
  // form of a text that is not empty either, and a word that the stream
  // extracted is never empty.
  const bool words = !issue_date.empty() && !due_date.empty() && !client_ref.empty() && !concept.empty();
  return is.fail() || !words ? "unable to parse" : "";
}

void invoice::dump(std::ostream&) const {}

namespace {

// What close() refuses a record for, before the counter: "" when nothing.
std::string record_faults(const invoice& r) {
  if (r.closed) return "already closed";
  std::string faults;
  if (r.issue_date.empty()) faults += "invalid issue_date\n";
  if (r.due_date.empty()) faults += "invalid due_date\n";
  if (r.client_ref.empty()) faults += "invalid client_ref\n";
  if (r.concept.empty()) faults += "invalid concept\n";
  // NaN or infinity can be neither shown on an invoice nor read back.
  if (r.subtotal == 0 || !std::isfinite(r.subtotal)) faults += "invalid subtotal\n";
  if (r.total_vat == 0 || !std::isfinite(r.total_vat)) faults += "invalid total_vat\n";
  return faults;
}

}  // namespace

std::string invoice::close() {
  if (closed) return "already closed";
  if (homedir.empty()) return std::string(home_not_set) + "\n";
  if (std::string faults = record_faults(*this); !faults.empty()) return faults;
  // Wrapping round would give out numbers again.
  if (prev_id >= std::numeric_limits<std::uint64_t>::max() - base_id)
    return "no invoice number left: the counter is at its maximum\n";

  // The counter reaches the disk before the number is given out, so a
  // number is never issued twice across restarts.
  const std::uint64_t next = prev_id + 1;
  if (const int err = detail::replace_file(homedir, "lastiid", std::to_string(next))) {
    return homedir + "/lastiid cannot be written: " + std::strerror(err) + "\n";
  }
  prev_id = next;
  id = next + base_id;
  total = subtotal + total_vat;
  closed = true;
  return "";
}

std::string invoice::close_all(const std::vector<invoice*>& records) {
  if (records.empty()) return "";
  // The refusals in close()'s order: already closed, the home, the values.
  auto refusals = [&records](bool only_closed) {
    std::string refusal;
    for (std::size_t k = 0; k < records.size(); ++k) {
      const auto before = records.begin() + static_cast<std::ptrdiff_t>(k);
      // A record given twice would be numbered twice.
      std::string faults = std::find(records.begin(), before, records[k]) != before || records[k]->closed
                               ? "already closed\n"
                               : only_closed ? "" : record_faults(*records[k]);
      const std::string prefix = "record " + std::to_string(k + 1) + ": ";
      for (std::size_t at = 0; at < faults.size();) {
        const std::size_t end = faults.find('\n', at) + 1;
        refusal += prefix + faults.substr(at, end - at);
        at = end;
      }
    }
    return refusal;
  };
  if (std::string closed_already = refusals(true); !closed_already.empty()) return closed_already;
  if (homedir.empty()) return std::string(home_not_set) + "\n";
  if (std::string faults = refusals(false); !faults.empty()) return faults;
  // The last of them gets prev_id + n; as in close(), no number past the
  // largest one.
  const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - base_id;
  if (prev_id >= room || records.size() > room - prev_id) {
    return "no invoice number left: the counter is at its maximum\n";
  }
  const std::uint64_t last = prev_id + records.size();
  if (const int err = detail::replace_file(homedir, "lastiid", std::to_string(last))) {
    return homedir + "/lastiid cannot be written: " + std::strerror(err) + "\n";
  }
  for (invoice* r : records) {
    ++prev_id;
    r->id = prev_id + base_id;
    r->total = r->subtotal + r->total_vat;
    r->closed = true;
  }
  return "";
}

void invoice::replace_token(std::string& text, const std::string& token, const std::string& value) const {
  const std::size_t n = token.size();
  if (n == 0 || n > text.size()) return;
  // All occurrences are found first so that the result is allocated once, at
  // its final size: growing it on the way would copy it again. A candidate
  // is a byte equal to the token's first one; its last byte is checked
  // before the whole is compared, since in markup most candidates are some
  // other tag's '<'.
  std::vector<std::size_t> found;
  const char* const begin = text.data();
  const char* const last_start = begin + (text.size() - n);  // the last place the token fits
  const char first = token.front();
  const char last_byte = token.back();
  for (const char* p = begin; p <= last_start;) {
    p = static_cast<const char*>(std::memchr(p, first, static_cast<std::size_t>(last_start - p) + 1));
    if (p == nullptr) break;
    if (p[n - 1] == last_byte && std::memcmp(p + 1, token.data() + 1, n - 1) == 0) {
      found.push_back(static_cast<std::size_t>(p - begin));
      p += n;
    } else {
      ++p;
    }
  }
  if (found.empty()) return;
  std::string out(text.size() - found.size() * n + found.size() * value.size(), '\0');
  char* to = out.data();
  std::size_t from = 0;
  for (const std::size_t at : found) {
    std::memcpy(to, begin + from, at - from);
    to += at - from;
    std::memcpy(to, value.data(), value.size());
    to += value.size();
    from = at + n;
  }
  std::memcpy(to, begin + from, text.size() - from);
  text.swap(out);
}

std::string invoice::outbox_path(const std::string& extension) const {
  const std::string number = std::to_string(closed ? id : std::numeric_limits<std::uint64_t>::max());
  return homedir + "/outbox/invoice_" + file_name_part(file_tag) + "_" + number + "_" +
         file_name_part(due_date) + extension;
}

namespace {

// The template `text` filled with the record's tokens and `extra` (all
// escaped for XML but the numbers and amounts).
std::string filled_svg(const invoice& r, std::string_view text, const token_list& extra) {
  token_list pairs = {
      {"<:ID:>", r.closed ? std::to_string(r.id) : invalid},
      {"<:ISSUE_DATE:>", xml_escaped(r.issue_date)},
      {"<:DUE_DATE:>", xml_escaped(r.due_date)},
      {"<:CLIENT_REF:>", xml_escaped(r.client_ref)},
      {"<:CLI_ADDR1:>", xml_escaped(r.cli_addr1)},
      {"<:CLI_ADDR2:>", xml_escaped(r.cli_addr2)},
      {"<:CLI_ADDR3:>", xml_escaped(r.cli_addr3)},
      {"<:CONCEPT:>", xml_escaped(r.concept)},
      {"<:SUBTOTAL:>", to_string(r.subtotal, true)},
      {"<:TOTAL_VAT:>", to_string(r.total_vat, true)},
      {"<:TOTAL:>", r.closed ? to_string(r.total, true) : invalid},
  };
  for (const auto& [token, value] : extra) pairs.emplace_back(token, xml_escaped(value));
  return fill_tokens(text, pairs);
}

// The SVG of `r` in the outbox, homedir's template filled by filled_svg().
bool write_svg(const invoice& r, const token_list& extra, diagnostics_list& lines) {
  if (invoice::homedir.empty()) {
    lines.push_back({home_not_set, ""});
    return false;
  }
  const std::string template_path = invoice::homedir + "/template.svg";
  std::vector<unsigned char> bytes;
  if (const char* error = qalo::gov::io::read_file_(template_path, bytes)) {
    lines.push_back({std::string(error) + ". Cannot read invoice template " + template_path, ""});
    return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string filled = filled_svg(r, text, extra);

  const std::string outbox = invoice::homedir + "/outbox";
  const std::string svg_path = r.outbox_path(".svg");
  const std::string name = svg_path.substr(outbox.size() + 1);
  const auto write = [&] {
    return detail::replace_file(outbox, name, filled, detail::new_mode::from_umask, detail::flush::none);
  };
  // The outbox is made only when it is missing, not looked up on every call.
  int err = write();
  if (err == ENOENT) {
    std::error_code ignored;  // a missing outbox shows up when the file is made
    std::filesystem::create_directories(outbox, ignored);
    err = write();
  }
  if (err != 0) {
    lines.push_back({"error writing file " + svg_path, std::strerror(err)});
    return false;
  }
  return true;
}

// write_svg(), then the converter into a temporary file that becomes the PDF
// only when the converter succeeded and wrote something.
bool write_pdf(const invoice& r, const token_list& extra, diagnostics_list& lines) {
  if (!write_svg(r, extra, lines)) return false;
  const std::string outbox = invoice::homedir + "/outbox";
  const std::string pdf_path = r.outbox_path(".pdf");
  std::string tmp;
  int fd = -1;
  if (const int err = detail::create_temp(pdf_path, detail::new_mode::from_umask, tmp, fd)) {
    lines.push_back({"error writing file " + pdf_path, std::strerror(err)});
    return false;
  }
  // A PDF written over keeps its permission bits, as when the converter
  // wrote onto it.
  struct stat old {};
  if (::stat(pdf_path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  ::close(fd);

  const std::string outcome =
      detail::run_program({"rsvg-convert", "-f", "pdf", "-o", as_argument(tmp), as_argument(r.outbox_path(".svg"))});
  if (!outcome.empty()) {
    ::unlink(tmp.c_str());
    lines.push_back({outcome, ""});
    return false;
  }
  struct stat written {};
  if (::stat(tmp.c_str(), &written) != 0 || written.st_size == 0) {
    ::unlink(tmp.c_str());
    lines.push_back({"rsvg-convert wrote no PDF", ""});
    return false;
  }
  if (const int err = detail::commit_file(outbox, tmp, pdf_path, detail::flush::none)) {
    lines.push_back({"error writing file " + pdf_path, std::strerror(err)});
    return false;
  }
  return true;
}

}  // namespace

bool invoice::generate_svg() const {
  diagnostics_list lines;
  const bool ok = write_svg(*this, {}, lines);
  print(lines);
  return ok;
}

bool invoice::generate_pdf() const {
  diagnostics_list lines;
  const bool ok = write_pdf(*this, {}, lines);
  print(lines);
  return ok;
}

bool invoice::generate_svg(std::string& diagnostics) const { return generate_svg({}, diagnostics); }

bool invoice::generate_pdf(std::string& diagnostics) const { return generate_pdf({}, diagnostics); }

bool invoice::generate_svg(const std::vector<std::pair<std::string, std::string>>& extra_tokens,
                           std::string& diagnostics) const {
  diagnostics_list lines;
  const bool ok = write_svg(*this, extra_tokens, lines);
  append(diagnostics, lines);
  return ok;
}

bool invoice::generate_pdf(const std::vector<std::pair<std::string, std::string>>& extra_tokens,
                           std::string& diagnostics) const {
  diagnostics_list lines;
  const bool ok = write_pdf(*this, extra_tokens, lines);
  append(diagnostics, lines);
  return ok;
}

std::string invoice::fill_template(const std::string& template_text,
                                   const std::vector<std::pair<std::string, std::string>>& extra_tokens) const {
  return filled_svg(*this, template_text, extra_tokens);
}

}  // namespace qalo::bz
