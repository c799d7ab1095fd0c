#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qalo::invoice_tool {

// The content hash that names what the ledger ties an invoice to (a batch's
// header and lines, the snapshots of what it was issued with): 64-bit
// FNV-1a of the bytes, as 16 lower-case hex digits. Not a secret's hash:
// where a name must be unique, the content behind it is compared too.
std::string batch_hash(std::string_view content);

// batch_hash() of bytes given in pieces: the hash of all of them, in order,
// so that a file is hashed as it is read.
class content_hasher {
 public:
  void add(std::string_view bytes);
  std::uint64_t value() const { return hash_; }
  // value() as batch_hash() writes it.
  std::string text() const;

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

// The value of a batch_hash() text, for compact tables; false when `text`
// is not 16 lower-case hex digits.
bool hash_value(std::string_view text, std::uint64_t& value);

}  // namespace qalo::invoice_tool
