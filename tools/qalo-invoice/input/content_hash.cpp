#include "qalo-invoice/input/content_hash.h"

#include <cstdint>

namespace qalo::invoice_tool {

std::string batch_hash(std::string_view content) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : content) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = "0123456789abcdef"[hash & 0x0F];
  return out;
}

}  // namespace qalo::invoice_tool
