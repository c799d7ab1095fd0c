#include "invoice/invoice.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <system_error>
#include <vector>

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
  std::ostringstream general;  // default state, global locale
  general << value;
  std::string text = general.str();
  if (std::isfinite(value)) {
    bool exact = text.find_first_of("eE") == std::string::npos;
    if (exact) {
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

}  // namespace

invoice::invoice() : subtotal(0), total_vat(0), id(0), total(0), closed(false) {}

bool invoice::init(const std::string& home_path) {
  homedir = home_path + "/invoice";
  const std::string path = homedir + "/lastiid";
  std::ifstream file(path);
  // A counter that cannot be read leaves the one in memory as it was:
  // falling back to 0 would give out numbers again.
  std::uint64_t counter = 0;
  file >> counter;
  if (file.fail()) {
    std::cerr << path << " cannot be read" << std::endl;
    std::cerr << "suggestion: echo '0' > " << path << std::endl;
    return false;
  }
  prev_id = counter;
  return true;
}

void invoice::to_stream(std::ostream& os) const {
  os << id << ' ';
  // The four words go out in one write: the numbers keep the stream's
  // formatting, and the words have none to keep.
  std::string words;
  for (const std::string* text : {&issue_date, &due_date, &client_ref, &concept}) {
    words += b58::encode(*text);
    words += ' ';
  }
  os.write(words.data(), static_cast<std::streamsize>(words.size()));
  os << subtotal << ' ';
  os << total_vat << ' ';
  os << closed << ' ';
}

std::string invoice::from_stream(std::istream& is) {
  is >> id >> issue_date >> due_date >> client_ref >> concept >> subtotal >> total_vat >> closed;
  issue_date = b58::decode_string(issue_date);
  due_date = b58::decode_string(due_date);
  client_ref = b58::decode_string(client_ref);
  concept = b58::decode_string(concept);
  return is.fail() ? "unable to parse" : "";
}

void invoice::dump(std::ostream&) const {}

std::string invoice::close() {
  if (closed) return "already closed";
  if (homedir.empty()) return std::string(home_not_set) + "\n";

  std::string faults;
  if (issue_date.empty()) faults += "invalid issue_date\n";
  if (due_date.empty()) faults += "invalid due_date\n";
  if (client_ref.empty()) faults += "invalid client_ref\n";
  if (concept.empty()) faults += "invalid concept\n";
  if (subtotal == 0) faults += "invalid subtotal\n";
  if (total_vat == 0) faults += "invalid total_vat\n";
  if (!faults.empty()) return faults;

  // The counter reaches the disk before the number is given out, so a
  // number is never issued twice across restarts.
  const std::uint64_t next = prev_id + 1;
  if (!detail::replace_file(homedir, "lastiid", std::to_string(next))) {
    return homedir + "/lastiid cannot be written\n";
  }
  prev_id = next;
  id = next + base_id;
  total = subtotal + total_vat;
  closed = true;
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
  std::ostringstream number;
  number << (closed ? id : std::numeric_limits<std::uint64_t>::max());
  return homedir + "/outbox/invoice_" + file_name_part(file_tag) + "_" + number.str() + "_" +
         file_name_part(due_date) + extension;
}

bool invoice::generate_svg() const {
  if (homedir.empty()) {
    std::cerr << home_not_set << std::endl;
    return false;
  }
  const std::string template_path = homedir + "/template.svg";
  std::vector<unsigned char> bytes;
  if (const char* error = qalo::gov::io::read_file_(template_path, bytes)) {
    std::cerr << error << ". Cannot read invoice template " << template_path << std::endl;
    return false;
  }
  std::string text(bytes.begin(), bytes.end());

  replace_token(text, "<:ID:>", closed ? std::to_string(id) : invalid);
  replace_token(text, "<:ISSUE_DATE:>", xml_escaped(issue_date));
  replace_token(text, "<:DUE_DATE:>", xml_escaped(due_date));
  replace_token(text, "<:CLIENT_REF:>", xml_escaped(client_ref));
  replace_token(text, "<:CLI_ADDR1:>", xml_escaped(cli_addr1));
  replace_token(text, "<:CLI_ADDR2:>", xml_escaped(cli_addr2));
  replace_token(text, "<:CLI_ADDR3:>", xml_escaped(cli_addr3));
  replace_token(text, "<:CONCEPT:>", xml_escaped(concept));
  replace_token(text, "<:SUBTOTAL:>", to_string(subtotal, true));
  replace_token(text, "<:TOTAL_VAT:>", to_string(total_vat, true));
  replace_token(text, "<:TOTAL:>", closed ? to_string(total, true) : invalid);

  std::error_code ignored;  // a missing outbox shows up when the file is opened
  std::filesystem::create_directories(homedir + "/outbox", ignored);

  const std::string svg_path = outbox_path(".svg");
  std::ofstream out(svg_path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();  // so that a full disk is caught here, not lost at close
  if (!out) {
    std::cerr << "error writing file " << svg_path << std::endl;
    return false;
  }
  return true;
}

bool invoice::generate_pdf() const {
  if (!generate_svg()) return false;
  const std::string outcome = detail::run_program(
      {"rsvg-convert", "-f", "pdf", "-o", as_argument(outbox_path(".pdf")), as_argument(outbox_path(".svg"))});
  if (!outcome.empty()) {
    std::cerr << outcome << std::endl;
    return false;
  }
  return true;
}

}  // namespace qalo::bz
