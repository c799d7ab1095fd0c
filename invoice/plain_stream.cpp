#include "invoice/plain_stream.h"

#include <cfenv>
#include <charconv>
#include <cstring>
#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>
#include <system_error>
#include <typeinfo>

namespace qalo::bz::detail {
namespace {

using traits = std::char_traits<char>;

// The classic locale's white space.
bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A string buffer's get area, read in place as the standard extractors read
// it; the protected members are reached through a pointer to member, which
// a derived class may form for any buffer.
struct get_area : std::streambuf {
  static const char* next(std::streambuf& b) { return (b.*&get_area::gptr)(); }
  static const char* end(std::streambuf& b) { return (b.*&get_area::egptr)(); }
  static void consume(std::streambuf& b, int n) { (b.*&get_area::gbump)(n); }
};

// The first white space in [from, to), or `to`. White space lies below
// 0x21, so eight bytes at a time are passed over while none of them does.
const char* word_end(const char* from, const char* to) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  while (to - from >= 8) {
    std::uint64_t x;
    std::memcpy(&x, from, sizeof x);
    if (((x - ones * 0x21) & ~x & highs) != 0) break;  // some byte below 0x21
    from += 8;
  }
  while (from != to && !is_space(static_cast<unsigned char>(*from))) ++from;
  return from;
}

}  // namespace

bool writes_plainly(const std::ostream& os) {
  return (os.flags() & ~std::ios_base::skipws) == std::ios_base::dec && os.width() == 0 && os.precision() <= 17 &&
         std::fegetround() == FE_TONEAREST && os.getloc() == std::locale::classic();
}

char* put_number(char* out, std::uint64_t value) {
  return std::to_chars(out, out + max_number_text, value).ptr;
}

char* put_number(char* out, double value, std::streamsize precision) {
  const int digits = precision < 0 ? 6 : static_cast<int>(precision);
  return std::to_chars(out, out + max_number_text, value, std::chars_format::general, digits).ptr;
}

bool reads_plainly(const std::istream& is) {
  const std::streambuf* buffer = is.rdbuf();
  return is.good() && is.flags() == (std::ios_base::skipws | std::ios_base::dec) && is.width() == 0 &&
         is.exceptions() == std::ios_base::goodbit && is.tie() == nullptr && buffer != nullptr &&
         typeid(*buffer) == typeid(std::stringbuf) && std::fegetround() == FE_TONEAREST &&
         is.getloc() == std::locale::classic();
}

bool plain_reader::skip_space() {
  if (!is_.good()) {
    is_.setstate(std::ios_base::failbit);
    return false;
  }
  std::streambuf& b = *is_.rdbuf();
  int c = b.sgetc();
  while (c != traits::eof() && is_space(c)) c = b.snextc();
  if (c == traits::eof()) {
    is_.setstate(std::ios_base::eofbit | std::ios_base::failbit);
    return false;
  }
  return true;
}

void plain_reader::extract_integer(std::uint64_t max, bool& negative, std::uint64_t& magnitude, bool& digits,
                                   bool& overflow, bool& at_end) {
  std::streambuf& b = *is_.rdbuf();
  int c = b.sgetc();  // not the end: skip_space() saw a character
  negative = c == '-';
  if (negative || c == '+') c = b.snextc();
  const std::uint64_t step_max = max / 10;
  magnitude = 0;
  digits = false;
  overflow = false;
  // Digits go on being consumed after an overflow, as the stream does.
  for (; c != traits::eof() && is_digit(c); c = b.snextc()) {
    digits = true;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > step_max) {
      overflow = true;
    } else {
      magnitude *= 10;
      overflow = overflow || magnitude > max - digit;
      magnitude += digit;
    }
  }
  at_end = c == traits::eof();
}

bool plain_reader::read(std::uint64_t& value) {
  if (!skip_space()) return false;
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  bool negative = false, digits = false, overflow = false, at_end = false;
  std::uint64_t magnitude = 0;
  extract_integer(max, negative, magnitude, digits, overflow, at_end);
  std::ios_base::iostate state = std::ios_base::goodbit;
  if (!digits) {
    value = 0;
    state = std::ios_base::failbit;
  } else if (overflow) {
    value = max;
    state = std::ios_base::failbit;
  } else {
    value = negative ? 0 - magnitude : magnitude;  // "-1" is the largest value, as for the stream
  }
  if (at_end) state |= std::ios_base::eofbit;
  if (state) is_.setstate(state);
  return !is_.fail();
}

bool plain_reader::read(bool& value) {
  if (!skip_space()) return false;
  // Without boolalpha the stream reads a long and takes 0 or 1 only.
  constexpr std::uint64_t long_max = std::numeric_limits<long>::max();
  std::streambuf& b = *is_.rdbuf();
  const bool minus = b.sgetc() == '-';
  bool negative = false, digits = false, overflow = false, at_end = false;
  std::uint64_t magnitude = 0;
  extract_integer(minus ? long_max + 1 : long_max, negative, magnitude, digits, overflow, at_end);
  std::ios_base::iostate state = std::ios_base::goodbit;
  if (!digits) {
    value = false;  // the long read as 0, though failed
    state = std::ios_base::failbit;
  } else if (!overflow && magnitude <= 1 && (!negative || magnitude == 0)) {
    value = magnitude == 1;
  } else {
    value = true;
    state = std::ios_base::failbit;
  }
  if (at_end) state |= std::ios_base::eofbit;
  if (state) is_.setstate(state);
  return !is_.fail();
}

bool plain_reader::read(double& value) {
  if (!skip_space()) return false;
  // The characters the stream accepts for a floating-point number: a sign,
  // digits with one '.', then an 'e' or 'E' after some digit, a sign and
  // digits. Of the leading zeros only the first is kept.
  std::streambuf& b = *is_.rdbuf();
  std::string& text = number_;
  text.clear();
  int c = b.sgetc();
  if (c == '+' || c == '-') {
    text += static_cast<char>(c);
    c = b.snextc();
  }
  bool mantissa = false;
  for (; c == '0'; c = b.snextc()) {
    if (!mantissa) text += '0';
    mantissa = true;
  }
  bool point = false, exponent = false, exponent_digits = false;
  while (c != traits::eof()) {
    if (is_digit(c)) {
      text += static_cast<char>(c);
      mantissa = true;
      if (exponent) exponent_digits = true;
    } else if (c == '.' && !point && !exponent) {
      text += '.';
      point = true;
    } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
      text += 'e';
      exponent = true;
      c = b.snextc();
      if (c == '+' || c == '-') {
        text += static_cast<char>(c);
      } else {
        continue;
      }
    } else {
      break;
    }
    c = b.snextc();
  }
  const bool at_end = c == traits::eof();

  std::ios_base::iostate state = std::ios_base::goodbit;
  if (!mantissa || (exponent && !exponent_digits)) {
    // The conversion would stop short of the text's end.
    value = 0;
    state = std::ios_base::failbit;
  } else {
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    double parsed = 0;
    const auto [end, ec] = std::from_chars(first, last, parsed);
    if (ec == std::errc() && end == last) {
      value = parsed;
    } else {
      // Out of range: the stream's own conversion of the same characters
      // decides, as it clamps an overflow and keeps an underflow.
      std::istringstream again(text);
      again.imbue(std::locale::classic());
      again >> value;
      if (again.fail()) state = std::ios_base::failbit;
    }
  }
  if (at_end) state |= std::ios_base::eofbit;
  if (state) is_.setstate(state);
  return !is_.fail();
}

bool plain_reader::read(std::string& word) {
  if (!skip_space()) return false;
  word.clear();
  std::streambuf& b = *is_.rdbuf();
  for (;;) {
    const char* from = get_area::next(b);
    const char* to = get_area::end(b);
    const char* stop = word_end(from, to);
    word.append(from, static_cast<std::size_t>(stop - from));
    for (std::size_t left = static_cast<std::size_t>(stop - from); left > 0;) {
      const std::size_t n = left < static_cast<std::size_t>(std::numeric_limits<int>::max())
                                ? left
                                : static_cast<std::size_t>(std::numeric_limits<int>::max());
      get_area::consume(b, static_cast<int>(n));
      left -= n;
    }
    if (stop != to) return true;
    // The get area ran out; the buffer may hold more (a string stream
    // extends it to what was written since).
    if (b.sgetc() == traits::eof()) {
      is_.setstate(std::ios_base::eofbit);
      return true;
    }
  }
}

}  // namespace qalo::bz::detail
