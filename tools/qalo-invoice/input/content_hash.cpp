/*
 * Computes the 64-bit FNV-1a hash piece by piece and turns it into hex text and back.
 */
#include "qalo-invoice/input/content_hash.h"

namespace qalo::invoice_tool {

void content_hasher::add(std::string_view bytes) {
  for (char c : bytes) {
    // The byte goes in before the multiplication, which wraps modulo 2^64; swapping the two steps
    // would change every stored hash.
    hash_ ^= static_cast<unsigned char>(c);
    hash_ *= 1099511628211ull;
  }
}

std::string content_hasher::text() const {
  std::uint64_t hash = hash_;
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = "0123456789abcdef"[hash & 0x0F];
  return out;
}

std::string batch_hash(std::string_view content) {
  content_hasher hasher;
  hasher.add(content);
  return hasher.text();
}

// Upper-case digits are refused, and `value` is left untouched on failure.
bool hash_value(std::string_view text, std::uint64_t& value) {
  if (text.size() != 16) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    v = v << 4 | static_cast<std::uint64_t>(digit);
  }
  value = v;
  return true;
}

}  // namespace qalo::invoice_tool
