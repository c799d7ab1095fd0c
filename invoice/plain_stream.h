#pragma once
// The text form's numbers, written and read without the stream's own number
// formatting where the stream is in a state whose formatting is known: the
// classic locale and the default flags. The results are the very bytes,
// values and stream states that the stream's own operators would give; for
// any other state the callers use those operators.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace qalo::bz::detail {

// True when `os` writes numbers as the classic locale's defaults do: the
// classic locale, flags dec (skipws aside), width 0, precision 0 to 17 or
// negative (read as 6), and the floating-point rounding mode to nearest
// (the stream's conversions follow the mode, to_chars does not).
bool writes_plainly(const std::ostream& os);

// Longest text that the put_ functions write.
constexpr int max_number_text = 32;

// Writes `value` as a plain ostream writes it (decimal digits) at `out` and
// returns the end of the text.
char* put_number(char* out, std::uint64_t value);
// Writes `value` as a plain ostream of precision `precision` writes it
// (general notation, "%.*g"; "inf", "-nan" and the like) at `out` and returns
// the end of the text. `precision` as writes_plainly() accepts it.
char* put_number(char* out, double value, std::streamsize precision);

// True when `is` reads as the classic locale's defaults do and the reader
// below may stand in for its extractors: good, flags skipws|dec, width 0,
// no exceptions enabled, not tied, its buffer exactly a std::stringbuf
// (whose reading cannot throw), and rounding to nearest.
bool reads_plainly(const std::istream& is);

// The formatted extractions of a stream that reads_plainly(): each one
// skips leading white space, consumes the same characters, stores the same
// value and sets the same state bits as the stream's operator>> would. Each
// returns false when the stream has failed afterwards.
class plain_reader {
 public:
  explicit plain_reader(std::istream& is) : is_(is) {}

  bool read(std::uint64_t& value);
  bool read(double& value);
  bool read(bool& value);
  // A word up to the next white space, as operator>> into a string.
  bool read(std::string& word);

 private:
  // The sentry: false, with failbit (and eofbit at the end) set, when
  // nothing is left to extract.
  bool skip_space();
  // An integer as the stream accumulates one: optional sign, then decimal
  // digits. `digits` tells whether any digit came, `overflow` whether the
  // magnitude passed `max`.
  void extract_integer(std::uint64_t max, bool& negative, std::uint64_t& magnitude, bool& digits, bool& overflow,
                       bool& at_end);

  std::istream& is_;
  std::string number_;  // a floating-point number's accepted characters
};

}  // namespace qalo::bz::detail
