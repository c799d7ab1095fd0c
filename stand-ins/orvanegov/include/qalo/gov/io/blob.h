#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qalo::gov::io {

// The byte form of a serialised object. A blob_writer_t appends bytes to a
// buffer; a blob_reader_t reads them back from the front, in the same order.
using blob_t = std::vector<std::uint8_t>;

class blob_writer_t {
 public:
  void write(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }

  blob_t bytes;
};

// Reads from `bytes`, which must outlive the reader.
class blob_reader_t {
 public:
  explicit blob_reader_t(const blob_t& bytes) : bytes_(bytes) {}

  // Reads four bytes, least significant first. Returns nullptr on success;
  // otherwise a fixed error text, and neither `value` nor the position moves.
  const char* read(std::uint32_t& value) {
    if (bytes_.size() - pos_ < 4) return "KO 50301 Blob too short.";
    value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{bytes_[pos_++]} << shift;
    return nullptr;
  }

 private:
  const blob_t& bytes_;
  std::size_t pos_{0};
};

}  // namespace qalo::gov::io
