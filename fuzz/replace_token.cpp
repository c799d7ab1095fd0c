// replace_token with text, token and value taken from the input. It must end
// (the value may hold its own token), and for a non-empty token it must agree
// with the plain definition: leftmost non-overlapping occurrences of the
// original text replaced, the search resumed after each inserted value.
#include "invoice/invoice.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string reference(const std::string& text, const std::string& token, const std::string& value) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(token, from)) != std::string::npos; from = at + token.size()) {
    out.append(text, from, at - from);
    out += value;
  }
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Short tokens and values make occurrences likely; the text takes the rest.
  const std::string token = in.ConsumeRandomLengthString(16);
  const std::string value = in.ConsumeRandomLengthString(64);
  const std::string original = in.ConsumeRemainingBytesAsString();

  std::string text = original;
  qalo::bz::invoice().replace_token(text, token, value);
  // The header documents an empty token as leaving the text unchanged.
  const std::string expected = token.empty() ? original : reference(original, token, value);
  if (text != expected) std::abort();
  return 0;
}
